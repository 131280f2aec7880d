#include "zelto_base/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace zelto_base::atomic_file;

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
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
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir_ / "a" / "b").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(AtomicFile, MoveAsideKeepsNewestBad) {
  const auto p = dir_ / "s.json";
  ASSERT_TRUE(write(p, "first"));
  ASSERT_TRUE(move_aside(p));
  ASSERT_TRUE(write(p, "second"));
  ASSERT_TRUE(move_aside(p));
  EXPECT_FALSE(fs::exists(p));
  EXPECT_EQ(read(dir_ / "s.json.bad").value(), "second");
  EXPECT_TRUE(move_aside(p));  // nothing to move is fine
}

TEST_F(AtomicFile, ReadMissing) {
  auto r = read(dir_ / "none");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::no_such_file_or_directory);
}

TEST_F(AtomicFile, ReadStoreTakesOnlySmallRegularFiles) {
  const auto p = dir_ / "s.json";
  ASSERT_TRUE(write(p, std::string(100, 'x')));
  EXPECT_EQ(read_store(p, 100).value().size(), 100u);
  EXPECT_EQ(read_store(p, 99).error(), std::errc::file_too_large);
  fs::create_symlink(p, dir_ / "link.json");
  EXPECT_EQ(read_store(dir_ / "link.json", 100).value().size(), 100u);
  // A FIFO in the store's place is refused at once instead of waiting for a writer.
  const auto fifo = dir_ / "fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(read_store(fifo, 100).error(), std::errc::invalid_argument);
  fs::create_symlink(fifo, dir_ / "fifo-link.json");
  EXPECT_EQ(read_store(dir_ / "fifo-link.json", 100).error(), std::errc::invalid_argument);
  EXPECT_EQ(read_store("/dev/zero", 100).error(), std::errc::invalid_argument);
  EXPECT_EQ(read_store(dir_ / "none", 100).error(), std::errc::no_such_file_or_directory);
}

TEST_F(AtomicFile, WriteFailsIntoMissingFolder) {
  EXPECT_FALSE(write(dir_ / "nope" / "x", "y"));
}

TEST_F(AtomicFile, SweepsTemporariesOfDeadWriters) {
  const auto p = dir_ / "s.json";
  // pid 2^22+1 is above the kernel's pid limit, so no live process owns this file.
  const auto dead = dir_ / "s.json.tmp-4194305-0";
  const auto live = dir_ / ("s.json.tmp-" + std::to_string(::getppid()) + "-0");
  const auto other = dir_ / "t.json.tmp-4194305-0";
  for (const auto& f : {dead, live, other}) ASSERT_TRUE(write(f, "x"));
  ASSERT_TRUE(write(p, "new"));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
}
