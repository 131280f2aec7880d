/*
 * Exercises the atomic writer on real files in a scratch folder that is rebuilt for each test. The
 * cases cover replacing a file, setting a bad one aside, failing without a parent folder, and
 * clearing temporaries left by processes that no longer run.
 */
#include "zelto_base/atomic_file.hpp"
#include "zelto_base/file_read.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace zelto_base::atomic_file;

namespace {
auto read(const fs::path& p) {
  return zelto_base::file_read::whole(p, 1 << 20);
}
}  // namespace

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("zelto-atomic-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    ASSERT_TRUE(make_dirs(dir_ / "a" / "b"));
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(AtomicFile, WritesReplacesAndLeavesNoTemporary) {
  const auto p = dir_ / "a" / "store.json";
  ASSERT_TRUE(write(p, "old"));
  ASSERT_TRUE(write(p, "new"));
  EXPECT_EQ(read(p).value(), "new");
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_ / "a")) ++files;
  EXPECT_EQ(files, 2);  // the store and folder b
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  // Stores must be readable by their owner alone, and folders from make_dirs likewise.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir_ / "a" / "b").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(AtomicFile, MoveAsideKeepsNewestBad) {
  const auto p = dir_ / "s.json";
  ASSERT_TRUE(write(p, "first"));
  ASSERT_TRUE(move_aside(p));
  ASSERT_TRUE(write(p, "second"));
  // The second move replaces the earlier s.json.bad instead of failing on it.
  ASSERT_TRUE(move_aside(p));
  EXPECT_FALSE(fs::exists(p));
  EXPECT_EQ(read(dir_ / "s.json.bad").value(), "second");
  EXPECT_TRUE(move_aside(p));  // nothing to move is fine
}

TEST_F(AtomicFile, WriteFailsIntoMissingFolder) {
  EXPECT_FALSE(write(dir_ / "nope" / "x", "y"));
}

TEST_F(AtomicFile, SweepsTemporariesOfDeadWriters) {
  const auto p = dir_ / "s.json";
  // pid 2^22+1 is above the kernel's pid limit, so no live process owns this file.
  const auto dead = dir_ / "s.json.tmp-4194305-0";
  // The parent process is alive during the test, so its temporary must survive.
  const auto live = dir_ / ("s.json.tmp-" + std::to_string(::getppid()) + "-0");
  // Its writer is dead too, but it belongs to t.json, and writing s.json must leave it alone.
  const auto other = dir_ / "t.json.tmp-4194305-0";
  for (const auto& f : {dead, live, other}) ASSERT_TRUE(write(f, "x"));
  ASSERT_TRUE(write(p, "new"));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));

  EXPECT_TRUE(is_abandoned_temp("abc.json.tmp-4194305-3.json"));  // any store's temporary
  EXPECT_FALSE(is_abandoned_temp(live.filename().string()));
  EXPECT_FALSE(is_abandoned_temp("s.json.tmp-" + std::to_string(::getpid()) + "-0"));
  // Near misses: no pid, a negative one, trailing letters, no counter, and pid 0.
  for (const char* name : {"s.json", "s.json.tmp-", "s.json.tmp--1", "s.json.tmp-12x-0",
                           "s.json.tmp-4194305", "s.json.tmp-0-1"}) {
    EXPECT_FALSE(is_abandoned_temp(name)) << name;
  }
}
