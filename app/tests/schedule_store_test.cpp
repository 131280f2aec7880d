// The schedule store and the pure parts of the scheduler: which jobs are due and in what
// order, the job id, the store's text, and what a bad store becomes.
#include "zelto_desktop_lib/schedule/commands.hpp"
#include "zelto_desktop_lib/schedule/due.hpp"
#include "zelto_desktop_lib/schedule/store.hpp"
#include "zelto_desktop_lib/schedule/tidy_inputs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace zelto_desktop_lib::schedule {
namespace {

namespace fs = std::filesystem;

// Only the id, due time and night flag vary, as those decide the results here. The optional fields
// stay unset and are stored as null.
Job job(std::string id, std::uint64_t next_at, bool night = false) {
  Job j;
  j.id = std::move(id);
  j.preset = "idle-media";
  j.root = "/home/me/Music";
  j.every = Every::Weekly;
  j.idle_days = 30;
  j.lang = "en";
  j.next_at = next_at;
  j.night_only = night;
  return j;
}

std::vector<std::string> ids(const std::vector<Job>& jobs) {
  std::vector<std::string> out;
  for (const auto& j : jobs) out.push_back(j.id);
  return out;
}

// Time and hour are passed in, so no case depends on the clock. A job is due once next_at <= now,
// and a night-only job also needs an hour from 2 to 5 inclusive. The result is ordered by next_at
// with ties left in place: times 7, 7, 3 for a, b, c give c, a, b.
TEST(ScheduleDue, TimeNightWindowAndOrder) {
  struct Case {
    const char* name;
    std::vector<Job> jobs;
    std::uint64_t now;
    int hour;
    std::vector<std::string> due;
  };
  const std::vector<Case> cases = {
      {"next_at equal to now is due", {job("a", 100)}, 100, 12, {"a"}},
      {"one second early is not", {job("a", 101)}, 100, 12, {}},
      {"earlier due runs first", {job("a", 100), job("b", 50)}, 200, 12, {"b", "a"}},
      {"equal times keep store order",
       {job("a", 7), job("b", 7), job("c", 3)},
       9,
       12,
       {"c", "a", "b"}},
      {"night-only waits at 01:00", {job("n", 1, true)}, 9, 1, {}},
      {"night-only runs at 02:00", {job("n", 1, true)}, 9, 2, {"n"}},
      {"night-only runs at 05:00", {job("n", 1, true)}, 9, 5, {"n"}},
      {"night-only waits at 06:00", {job("n", 1, true), job("d", 1)}, 9, 6, {"d"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(due(c.jobs, c.now, c.hour)), c.due) << c.name;
}

// The id is the preset, a dash and 16 hex digits of a hash over preset, newline and lower-cased
// root. Two spellings of a root that differ only in case therefore share one job.
TEST(ScheduleId, OnePerPresetAndRootWhateverTheCase) {
  const std::string a = job_id("idle-media", "/Users/me/Work");
  EXPECT_EQ(a, job_id("idle-media", "/users/me/work"));
  EXPECT_NE(a, job_id("idle-games", "/Users/me/Work"));
  EXPECT_TRUE(std::regex_match(a, std::regex("idle-media-[0-9a-f]{16}"))) << a;
  // FNV-1a of "p\n/x": offset basis, then xor and multiply per byte.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // The product wraps modulo 2^64, which the hash relies on, and unsigned char keeps a byte above
  // 127 from being sign-extended before the xor.
  for (unsigned char ch : std::string("p\n/x")) h = (h ^ ch) * 0x100000001b3ULL;
  // Sixteen digits and the terminating zero; the %016 padding keeps leading zeros so the length is
  // fixed.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  EXPECT_EQ(job_id("p", "/X"), std::string("p-") + hex);
}

// 1.5 GiB is 1.5 * 2^30 = 1610612736 bytes. Values above 100000 GiB stop at 107374182400000, so
// 200000 and 1e9 give the same result. Negative numbers and NaN become 0, since converting them
// straight to an unsigned integer would be undefined or out of range.
TEST(ScheduleInput, GibToBytes) {
  const std::vector<std::pair<double, std::uint64_t>> cases = {
      {-5, 0},
      {0, 0},
      {1.5, 1610612736},
      {1e9, 107374182400000},
      {200000, 107374182400000},
      {std::nan(""), 0},
  };
  for (const auto& [gib, bytes] : cases) EXPECT_EQ(gib_to_bytes(gib), bytes) << gib;
}

class ScheduleStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it must be a writable copy and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zelto-sched-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // following load reads it.
  void put(const std::string& text) { std::ofstream(dir_ / kStore) << text; }
  std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(ScheduleStore, WritesEveryKeyPrettyWithoutFinalNewline) {
  EXPECT_EQ(*store_text({}), "[]");
  Job j = job("idle-media-0000000000000001", 42);
  j.last = LastRun{40, 3, "pln_1", std::nullopt};
  ASSERT_TRUE(save(dir_, {j}));
  const std::string text = read(dir_ / kStore);
  EXPECT_EQ(text.back(), ']');
  EXPECT_NE(text.find("\n  {\n    \"id\": \"idle-media-0000000000000001\",\n    \"preset\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"last\": {\n      \"at\": 40,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"target\": null"), std::string::npos);
  EXPECT_NE(text.find("\"postponed\": null\n  }\n]"), std::string::npos) << text;
  // The mask leaves the nine rwx bits, which must be exactly 0600: the owner reads and writes,
  // nobody else has access.
  EXPECT_EQ(fs::status(dir_ / kStore).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const auto back = load(dir_);
  // Fatal on purpose, because the next line indexes the first element.
  ASSERT_EQ(back.size(), 1U);
  EXPECT_EQ(back[0].last->plan_id, "pln_1");
}

TEST_F(ScheduleStore, OneBadJobSpoilsTheFileAndTheNextSaveKeepsIt) {
  EXPECT_TRUE(load(dir_).empty());  // no file
  ASSERT_TRUE(save(dir_, {job("a", 1), job("b", 2)}));
  std::string text = read(dir_ / kStore);
  // The second job loses next_at.
  const auto at = text.rfind("\"next_at\": 2,");
  ASSERT_NE(at, std::string::npos);
  // The trailing comma goes too, so the text stays valid JSON and the load fails for the missing
  // field, not for syntax.
  text.erase(at, std::string("\"next_at\": 2,").size());
  put(text);
  EXPECT_TRUE(load(dir_).empty());
  // Saving over an unreadable store first sets the old text aside under the .bad name, byte for
  // byte, so job a is not lost with b. The new store then holds only c.
  ASSERT_TRUE(save(dir_, {job("c", 3)}));
  EXPECT_EQ(read(dir_ / "schedules.json.bad"), text);
  EXPECT_EQ(ids(load(dir_)), std::vector<std::string>{"c"});

  // In turn: cut off, not a list, text after the list, and an id of the wrong type.
  for (const char* bad : {"[", "{}", "[] x", "[{\"id\": 1}]"}) {
    put(bad);
    EXPECT_TRUE(load(dir_).empty()) << bad;
  }
}

TEST_F(ScheduleStore, NightOnlyComesFromTheVolumesNotTheFile) {
  Job j = job("a", 1);
  ASSERT_TRUE(save(dir_, {j}));
  std::string text = read(dir_ / kStore);
  const auto at = text.find("\"night_only\": false");
  ASSERT_NE(at, std::string::npos);
  // Edits the saved text by hand, because a flag set on the job before saving would not show which
  // source the load used.
  text.replace(at, std::string("\"night_only\": false").size(), "\"night_only\": true");
  put(text);
  const auto back = load(dir_);
  ASSERT_EQ(back.size(), 1U);
  EXPECT_FALSE(back[0].night_only);
}

// Leaves out next_at, which a job must have, so a case supplies it through extra. That text goes
// in before the closing brace and has to start with its own comma.
std::string stored(const std::string& id, const std::string& extra = "") {
  return "{\"id\":\"" + id +
         "\",\"preset\":\"idle-games\",\"root\":\"/srv/games\",\"every\":\"weekly\","
         "\"idle_days\":90,\"min_bytes\":1,\"library\":\"/srv/Lib\",\"lang\":\"en\"" +
         extra + "}";
}

TEST_F(ScheduleStore, LoadsAllJobsOrNone) {
  const std::string next = ",\"next_at\":5";
  struct Case {
    std::string text;
    std::size_t jobs;
  };
  // Unknown keys and night_only are skipped, so the first list loads whole. A fault in one job
  // empties the result even when its neighbour is good, as with a and b in the second case.
  const Case cases[] = {
      {"[" + stored("a", next + ",\"night_only\":true,\"extra\":1") + "," + stored("b", next) + "]",
       2},
      {"[" + stored("a", next) + "," + stored("b") + "]", 0},        // b lacks next_at
      {"[" + stored("a", next + ",\"next_at\":6") + "]", 0},         // a key twice
      {"[" + stored("a", next + ",\"every\":\"hourly\"") + "]", 0},  // unknown period
      {"[" + stored("a", next) + "] x", 0},                          // trailing text
      {"{}", 0},
  };
  for (const auto& c : cases) {
    put(c.text);
    const auto jobs = load(dir_);
    EXPECT_EQ(jobs.size(), c.jobs) << c.text;
    for (const auto& j : jobs) {
      EXPECT_FALSE(j.night_only);  // worked out from the volumes, and /srv is local
      EXPECT_EQ(j.library, zelto_fsops::Path("/srv/Lib"));
    }
  }
}

}  // namespace
}  // namespace zelto_desktop_lib::schedule
