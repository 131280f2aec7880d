/*
 * Exercises open_dir, DirReader and the stat helpers against real directories under /tmp. Each
 * test builds its own tree, opens it and compares what comes back with what was made, including
 * links, missing names and paths beyond the system's length limit.
 */
#include "zelto_platform/dirbulk.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace zelto_platform {
namespace {

// Owns a fresh directory and removes it with rm, which can also take down the tree that is deeper
// than PATH_MAX.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/zelto-dirbulk-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A failed ASSERT here returns from touch only; the calling test is marked as failed but runs on.
void touch(const std::string& path, std::size_t bytes = 0) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  // Growing the file with ftruncate gives it a size without writing any data.
  if (bytes) {
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes)), 0);
  }
  ::close(fd);
}

// Calls next until it yields an empty batch, which marks the end of the listing. An error fails
// the test and also ends the loop. If batches is given, it counts the batches that held entries.
std::set<std::string> read_all(DirReader& reader, int fd, int* batches = nullptr) {
  std::set<std::string> names;
  for (;;) {
    auto b = reader.next(fd);
    EXPECT_TRUE(b);
    if (!b || b->empty()) break;
    if (batches) ++*batches;
    for (const auto& r : *b) names.emplace(r.name);
  }
  return names;
}

TEST(DirReader, ReadsEveryEntryAcrossBatches) {
  TempDir t;
  std::set<std::string> want = {".", ".."};
  // Long names make the listing larger than one buffer.
  for (int i = 0; i < 3000; ++i) {
    // Each name has at least 121 bytes, so 3000 of them come to more than 363,000 bytes.
    std::string name = std::to_string(i) + std::string(120, 'n');
    want.insert(name);
    touch(t.path() + "/" + name);
  }
  auto fd = open_dir(t.path(), false);
  ASSERT_TRUE(fd);
  DirReader reader;
  int batches = 0;
  EXPECT_EQ(read_all(reader, fd->get(), &batches), want);
  EXPECT_GT(batches, 1);
}

TEST(DirReader, StatAtReportsTypesSizesAndDoesNotFollowLinks) {
  TempDir t;
  touch(t.path() + "/f", 12345);
  ASSERT_EQ(::mkdir((t.path() + "/d").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("/usr", (t.path() + "/l").c_str()), 0);
  auto fd = open_dir(t.path(), false);
  ASSERT_TRUE(fd);
  auto f = stat_at(fd->get(), "f");
  ASSERT_TRUE(f);
  EXPECT_TRUE(S_ISREG(f->mode));
  EXPECT_EQ(f->size, 12345u);
  EXPECT_TRUE(f->has_mtime);
  auto d = stat_at(fd->get(), "d");
  ASSERT_TRUE(d);
  EXPECT_TRUE(S_ISDIR(d->mode));
  auto l = stat_at(fd->get(), "l");
  ASSERT_TRUE(l);
  // /usr is a directory, so following the link would have reported S_ISDIR instead.
  EXPECT_TRUE(S_ISLNK(l->mode));
  auto self = stat_fd(fd->get());
  ASSERT_TRUE(self);
  struct stat st;
  ASSERT_EQ(::stat(t.path().c_str(), &st), 0);
  EXPECT_EQ(self->ino, st.st_ino);
  EXPECT_EQ(stat_at(fd->get(), "missing").error(), ENOENT);
}

TEST(OpenDir, RefusesLinksUnlessAskedAndReportsErrors) {
  TempDir t;
  ASSERT_EQ(::symlink("/usr", (t.path() + "/l").c_str()), 0);
  touch(t.path() + "/f");
  auto refused = open_dir(t.path() + "/l", false);
  ASSERT_FALSE(refused);
  // Opening a link as a directory without following it may fail with either code, so both are
  // accepted.
  EXPECT_TRUE(refused.error() == ELOOP || refused.error() == ENOTDIR) << refused.error();
  EXPECT_TRUE(open_dir(t.path() + "/l", true));
  EXPECT_EQ(open_dir(t.path() + "/f", false).error(), ENOTDIR);
  EXPECT_EQ(open_dir(t.path() + "/none", false).error(), ENOENT);
  // The explicit length keeps the NUL and the x. Cut at the NUL, the path would be /tmp and the
  // open would succeed.
  EXPECT_EQ(open_dir(std::string_view("/tmp\0x", 6), false).error(), ENOENT);
}

TEST(OpenDir, OpensPathsLongerThanPathMax) {
  TempDir t;
  const std::string comp(200, 'd');
  std::string path = t.path();
  int at = ::open(t.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(at, 0);
  // Each level is made relative to its parent's descriptor, because the full path soon becomes too
  // long for one call. With a PATH_MAX of 4096, the 25 bytes of the root and 201 per level pass
  // 8192 at level 41.
  while (path.size() < 2 * PATH_MAX) {
    ASSERT_EQ(::mkdirat(at, comp.c_str(), 0755), 0);
    int next = ::openat(at, comp.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(at);
    ASSERT_GE(next, 0);
    at = next;
    path += "/" + comp;
  }
  // Finding this name in the listing shows that the innermost folder was opened and not one on the
  // way.
  ASSERT_GE(::mkdirat(at, "leaf", 0755), 0);
  ::close(at);
  auto fd = open_dir(path, false);
  ASSERT_TRUE(fd) << fd.error();
  DirReader reader;
  EXPECT_EQ(read_all(reader, fd->get()), (std::set<std::string>{".", "..", "leaf"}));
}

}  // namespace
}  // namespace zelto_platform
