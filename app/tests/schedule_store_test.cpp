#include "zelto_desktop_lib/schedule/store.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using zelto_desktop_lib::schedule::load;

std::string job(const std::string& id, const std::string& extra = "") {
  return "{\"id\":\"" + id +
         "\",\"preset\":\"idle-games\",\"root\":\"/srv/games\",\"every\":\"weekly\","
         "\"idle_days\":90,\"min_bytes\":1,\"library\":\"/srv/Lib\",\"lang\":\"en\"" +
         extra + "}";
}

TEST(ScheduleStore, LoadsAllJobsOrNone) {
  char tmpl[] = "/tmp/zelto-sched-XXXXXX";
  const fs::path dir = ::mkdtemp(tmpl);
  EXPECT_TRUE(load(dir).empty());  // no store yet
  const std::string next = ",\"next_at\":5";
  struct Case {
    std::string text;
    std::size_t jobs;
  };
  const Case cases[] = {
      {"[" + job("a", next + ",\"night_only\":true,\"extra\":1") + "," + job("b", next) + "]", 2},
      {"[" + job("a", next) + "," + job("b") + "]", 0},           // b lacks next_at
      {"[" + job("a", next + ",\"next_at\":6") + "]", 0},         // a key twice
      {"[" + job("a", next + ",\"every\":\"hourly\"") + "]", 0},  // unknown period
      {"[" + job("a", next) + "] x", 0},                          // trailing text
      {"{}", 0},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "schedules.json") << c.text;
    const auto jobs = load(dir);
    EXPECT_EQ(jobs.size(), c.jobs) << c.text;
    for (const auto& j : jobs) {
      EXPECT_FALSE(j.night_only);  // worked out from the volumes, and /srv is local
      EXPECT_EQ(j.library, zelto_fsops::Path("/srv/Lib"));
    }
  }
  fs::remove_all(dir);
}

}  // namespace
