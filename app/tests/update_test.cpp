/*
 * Follows an update from the decision to look for one to the replaced program file: comparing
 * versions, timing checks, validating the service address, storing the last result, holding a
 * downloaded package and installing it. The pieces meet at the running version, 1.1.0, which
 * decides whether a stored notice is reported and whether a kept package is still offered. File
 * tests work in temporary directories, so neither the real data folder nor the running program is
 * touched.
 */
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/update/check.hpp"
#include "zelto_desktop_lib/update/install.hpp"
#include "zelto_desktop_lib/update/release.hpp"
#include "zelto_desktop_lib/update/service.hpp"
#include "zelto_desktop_lib/update/store.hpp"
#include "zelto_desktop_lib/update/version.hpp"

#include <zelto_base/text.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zelto_desktop_lib;
using namespace zelto_desktop_lib::update;

TEST(UpdateVersion, Newer) {
  struct Case {
    const char* candidate;
    const char* current;
    bool newer;
  };
  const std::vector<Case> cases = {
      {"1.1.1", "1.1.0", true},
      {"1.1.0", "1.1.0", false},
      {"1.1", "1.1.0", false},
      {"1.1.0.0", "1.1.0", true},
      {"1.10.0", "1.9.9", true},
      {"v1.2.0", "1.1.0", true},
      {"vv1.2.0", "1.1.0", true},
      {" \t1.2.0\u3000 ", "1.1.0", true},
      {"V1.2.0", "1.1.0", false},
      {"1.2.0-beta", "1.2.0", false},
      {"1.1.0-2", "1.1.0", true},
      {"", "1.1.0", false},
      {"", "", false},
      {"1..2", "1", false},
      {"1.18446744073709551616", "1", false},
      {"1.18446744073709551615", "1.18446744073709551614", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(newer(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
  }
  // Reading stops at the first empty part, so the 2 after the double dot is lost.
  EXPECT_EQ(version_parts("1..2"), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(version_parts("1.2."), (std::vector<std::uint64_t>{1, 2}));
  // The expectations on status and pending packages below depend on this value, so a version bump
  // has to update them too.
  EXPECT_EQ(current_version(), "1.1.0");
}

TEST(UpdateCheck, Due) {
  constexpr std::uint64_t now = 10'000'000;
  EXPECT_TRUE(check_due(std::nullopt, now));
  // A day is 86,400 seconds and the limit is inclusive: one second short still waits, the full day
  // is due.
  EXPECT_FALSE(check_due(now - 86'399, now));
  EXPECT_TRUE(check_due(now - 86'400, now));
  // A clock once set ahead: a day ahead still waits, more than a day ahead is due at once.
  EXPECT_FALSE(check_due(now + 5, now));
  // Times are unsigned, so a plain `now - last` would wrap to a huge number for a stamp in the
  // future and even five seconds ahead would look due.
  EXPECT_FALSE(check_due(now + 86'400, now));
  EXPECT_TRUE(check_due(now + 86'401, now));
  // Without the limit on future stamps, a clock once set ten years ahead would suppress checks for
  // ten years.
  EXPECT_TRUE(check_due(now + 10 * 365 * 86'400ULL, now));
}

TEST(UpdateService, BaseAddressRules) {
  struct Case {
    const char* value;
    const char* site;  // nullptr: refused
  };
  const std::vector<Case> cases = {
      {nullptr, "https://updates.calvendoprisma.com"},
      {"", "https://updates.calvendoprisma.com"},
      {"https://example.org:8443/p/", "https://example.org:8443"},
      {"http://127.0.0.1:9000/zelto", "http://127.0.0.1:9000"},
      {"http://localhost:9000/zelto", nullptr},
      {"http://10.0.0.1/zelto", nullptr},
      {"http://127.0.0.1.evil.example/zelto", nullptr},
      {"ftp://example.org/z", nullptr},
      {"https://user@example.org/z", nullptr},
      {"https://example.org/z?x=1", nullptr},
      {"https://example.org/a b", nullptr},
      {"https:///z", nullptr},
  };
  for (const auto& c : cases) {
    auto svc = service_from(c.value);
    const char* shown = c.value != nullptr ? c.value : "(unset)";
    if (c.site == nullptr) {
      EXPECT_FALSE(svc.has_value()) << shown;
    } else {
      ASSERT_TRUE(svc.has_value()) << shown << ": " << svc.error();
      EXPECT_EQ(svc->site, c.site) << shown;
    }
  }
  // An address belongs to the site only if the site is followed by a slash. That slash rules out
  // a.example.evil, which shares the prefix, and also the bare site. Letter case has to match
  // exactly.
  const Service svc{"https://a.example/p", "https://a.example"};
  EXPECT_TRUE(on_site(svc, "https://a.example/r/1"));
  EXPECT_FALSE(on_site(svc, "https://a.example"));
  EXPECT_FALSE(on_site(svc, "https://a.example.evil/r"));
  EXPECT_FALSE(on_site(svc, "https://A.example/r"));
}

class UpdateStore : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/update-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(UpdateStore, RoundTripAndStatus) {
  // A store that does not exist reads as empty, not as an error.
  EXPECT_FALSE(load_last_check(dir_).update_at.has_value());
  save_last_check(dir_, {1234, Latest{"1.2.0", "https://s/r", "n"}});
  std::ifstream in(dir_ / "update.json");
  std::stringstream text;
  text << in.rdbuf();
  // The file is indented and ends in a newline, while the status below is compact and calls the
  // same time `checked_at`.
  EXPECT_EQ(text.str(),
            "{\n  \"update_at\": 1234,\n  \"latest\": {\n    \"version\": \"1.2.0\",\n"
            "    \"url\": \"https://s/r\",\n    \"notes\": \"n\"\n  }\n}\n");
  EXPECT_EQ(
      update_status(dir_).dump(),
      R"({"current":"1.1.0","latest":{"version":"1.2.0","url":"https://s/r","notes":"n"},"checked_at":1234})");
  // A notice for this very version (the program was updated since) is not reported.
  save_last_check(dir_, {1234, Latest{"1.1.0", "https://s/r", ""}});
  EXPECT_EQ(update_status(dir_).dump(), R"({"current":"1.1.0","latest":null,"checked_at":1234})");
  // The notice is left out only when the status is built; the store still holds it.
  EXPECT_TRUE(load_last_check(dir_).latest.has_value());
}

TEST_F(UpdateStore, UnreadableStoreReadsEmptyAndIsKeptAside) {
  // Valid JSON with the wrong type for the time. Loading only reports it as empty; the following
  // save moves it aside before writing.
  std::ofstream(dir_ / "update.json") << "{\"update_at\": \"soon\"}";
  EXPECT_FALSE(load_last_check(dir_).update_at.has_value());
  save_last_check(dir_, {5, std::nullopt});
  EXPECT_EQ(load_last_check(dir_).update_at, 5u);
  EXPECT_TRUE(fs::exists(dir_ / "update.json.bad"));
}

TEST(UpdateNotes, FirstCharactersCountCharacters) {
  std::string notes;
  // Alternates a two-byte and a one-byte character, so 400 characters are 200 × 2 + 200 × 1 = 600
  // bytes. Cutting at 400 bytes would give a different length.
  for (int i = 0; i < 500; ++i) notes += (i % 2 == 0) ? "é" : "a";
  const std::string cut = first_chars(notes, 400);
  EXPECT_EQ(zelto_base::text::char_count(cut), 400u);
  EXPECT_EQ(cut.size(), 600u);
  // `ready` applies the same limit of 400 characters to the notes it reports.
  EXPECT_EQ(ready(Release{"1.2.0", notes, "", "", ""}, 7).to_json().dump(),
            R"({"version":"1.2.0","notes":")" + cut + R"(","bytes":7})");
}

TEST(UpdateInstall, BusyWhileAnythingRunsThatMustNotBeCut) {
  AppState state("/nonexistent");
  EXPECT_FALSE(busy(state));
  {
    WorkGuard run(state.busy);
    EXPECT_TRUE(busy(state));
  }
  // Either lock alone must make the state busy, so each is tried by itself.
  for (std::mutex* lock : {&state.scan_lock, &state.schedule_run_lock}) {
    // Held by another thread, as a scan or a scheduled tidy-up holds it.
    std::mutex held;
    // Locked before the thread starts, so the holder cannot run through and release the lock under
    // test before it has been looked at.
    held.lock();
    // Takes the lock under test, then blocks on `held`. A second thread is needed because trying a
    // `std::mutex` that the calling thread already owns is undefined behaviour.
    std::thread holder([&] {
      const std::lock_guard g(*lock);
      const std::lock_guard wait(held);
    });
    while (lock->try_lock()) lock->unlock();  // until the holder has it
    EXPECT_TRUE(busy(state));
    // Lets the holder finish; the join has to follow before `held` goes out of scope.
    held.unlock();
    holder.join();
  }
  EXPECT_FALSE(busy(state));
}

TEST(UpdateInstall, ReplacesTheFileWhole) {
  char pattern[] = "/tmp/update-install-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const fs::path exe = dir / "zelto";
  std::ofstream(exe) << "old";
  // Has the name pattern of an install's temporary file, ending in a process number that is not
  // running.
  std::ofstream(dir / ".zelto-update-999999") << "left by a killed install";
  ASSERT_TRUE(install_over(exe, "new program").has_value());
  std::ifstream in(exe);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "new program");
  struct stat st {};
  ASSERT_EQ(::stat(exe.c_str(), &st), 0);
  // The old file was created without execute permission, so the install must set the mode itself
  // for the program to start.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // Only the program remains: the old leftover is gone and the install left no temporary file of
  // its own.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(UpdateInstall, OnlyLeftoversOfProcessesGoneAreRemoved) {
  // The process number in the name keeps test runs at the same time apart.
  const fs::path dir =
      fs::temp_directory_path() / ("zelto-leftovers-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The number after the prefix decides. A dead process's file goes, and so does this process's
  // own, while the running parent's stays. "12x" is not a process number and "zelto" lacks the
  // prefix, so both are left alone.
  const std::vector<std::string> names = {
      ".zelto-update-999999",                          // no such process
      ".zelto-update-" + std::to_string(::getpid()),   // this process's own, from before
      ".zelto-update-" + std::to_string(::getppid()),  // another one, still writing
      ".zelto-update-12x", "zelto"};
  for (const auto& n : names) std::ofstream(dir / n) << "x";
  remove_leftovers(dir);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  // Directory iteration has no defined order, so both lists are sorted before they are compared.
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = {names[2], names[3], names[4]};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  fs::remove_all(dir);
}

// Builds a package filled to the last byte. The extra append must be refused, since the room is
// fixed when the package is made.
Package package_of(std::string_view bytes) {
  auto p = Package::with_room(bytes.size());
  EXPECT_TRUE(p.has_value());
  EXPECT_TRUE(p->append(bytes));
  EXPECT_FALSE(p->append("x"));  // full
  return std::move(*p);
}

TEST(UpdatePending, TakeEmptiesIt) {
  Pending pending;
  EXPECT_FALSE(pending.ready_if_newer().has_value());
  pending.put({Release{"1.2.0", "", "", "", ""}, package_of("abc")});
  ASSERT_TRUE(pending.ready_if_newer().has_value());
  // Asking does not use the package up and may be repeated; `take` hands it out once. The size of
  // 3 also shows that the refused extra byte was not counted.
  EXPECT_EQ(pending.ready_if_newer()->bytes, 3u);
  EXPECT_TRUE(pending.take().has_value());
  EXPECT_FALSE(pending.take().has_value());
  // A kept package that is not newer than this version is not answered from memory.
  pending.put({Release{"1.1.0", "", "", "", ""}, package_of("abc")});
  // 1.1.0 equals the running version, so nothing is offered although a package was just stored.
  EXPECT_FALSE(pending.ready_if_newer().has_value());
}

}  // namespace
