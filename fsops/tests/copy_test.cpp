// What a copy keeps of its tree (holes, hard links), where it refuses to go, and how its
// errors name the path.
#include "temp_dir.hpp"
#include "trees.hpp"
#include "zelto_fsops/ops.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace zelto_fsops;
using namespace zelto_fsops::ops;
using zelto_fsops::testing::make_tree;
using zelto_fsops::testing::manifest;
using zelto_fsops::testing::present;
using zelto_fsops::testing::read_file;
using zelto_fsops::testing::TempDir;
using zelto_fsops::testing::write_file;
namespace fs = std::filesystem;

struct stat stat_of(const Path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

// A file of `size` bytes that holds `data` at each of `at` and nothing elsewhere.
void write_sparse(const Path& p, off_t size, const std::vector<off_t>& at,
                  const std::string& data) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
  ASSERT_GE(fd, 0) << p;
  for (off_t off : at) {
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), off), static_cast<ssize_t>(data.size()));
  }
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// Copies within /tmp and across to /dev/shm (another file system, where the kernel cannot
// copy between the two), and the hole-finding must hold for both.
std::vector<std::pair<const char*, Path>> copy_targets(const TempDir& t, const TempDir* shm) {
  std::vector<std::pair<const char*, Path>> out{{"same volume", t / "copy"}};
  if (shm != nullptr) out.emplace_back("other volume", *shm / "copy");
  return out;
}

TEST(Copy, KeepsHolesAndLength) {
  TempDir t;
  const bool have_shm = ::access("/dev/shm", W_OK) == 0;
  std::optional<TempDir> shm;
  if (have_shm) shm.emplace("/dev/shm");
  const std::string block(64 * 1024, 'z');
  constexpr off_t kMiB = 1 << 20;
  struct Case {
    const char* name;
    off_t size;
    std::vector<off_t> at;
  };
  const std::vector<Case> cases{
      {"data in the middle", 64 * kMiB, {20 * kMiB}},
      {"data at both ends", 64 * kMiB, {0, 64 * kMiB - 64 * 1024}},
      {"only a hole", 64 * kMiB, {}},
      {"no hole at all", 64 * 1024, {0}},
      {"empty", 0, {}},
  };
  for (const auto& [where, dir] : copy_targets(t, have_shm ? &*shm : nullptr)) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(where) + ": " + c.name);
      const Path src = t / (std::string("src-") + c.name);
      if (!present(src)) write_sparse(src, c.size, c.at, block);
      CopyLog log;
      const Path dst = dir / c.name;
      ASSERT_TRUE(copy_tree(src, dst, log));
      const auto a = stat_of(src);
      const auto b = stat_of(dst);
      EXPECT_EQ(b.st_size, a.st_size);
      // A few blocks of slack for how each file system allocates around the data.
      EXPECT_LE(b.st_blocks, a.st_blocks + 64) << "allocated " << b.st_blocks * 512;
      EXPECT_EQ(b.st_mode & 07777, 0640u);
      EXPECT_EQ(b.st_mtim.tv_sec, a.st_mtim.tv_sec);
      EXPECT_EQ(b.st_mtim.tv_nsec, a.st_mtim.tv_nsec);
      EXPECT_EQ(file_digest(dst).value(), file_digest(src).value());
    }
  }
}

TEST(Copy, NamesOfOneFileStayNamesOfOneCopy) {
  TempDir t;
  write_file(t / "src/a", "shared");
  fs::create_directories(t / "src/sub");
  fs::create_hard_link(t / "src/a", t / "src/sub/b");
  fs::create_hard_link(t / "src/a", t / "src/sub/c");
  write_file(t / "outside", "o");
  fs::create_hard_link(t / "outside", t / "src/d");  // its other name is not in the tree
  write_file(t / "src/e", "shared");                 // same bytes, its own file

  CopyLog log;
  ASSERT_TRUE(copy_tree(t / "src", t / "dst", log));
  EXPECT_EQ(log.files.size(), 3u);   // a (or whichever name came first), d, e
  EXPECT_EQ(log.linked.size(), 2u);  // the two further names of a
  const auto a = stat_of(t / "dst/a");
  EXPECT_EQ(a.st_nlink, 3u);
  EXPECT_EQ(stat_of(t / "dst/sub/b").st_ino, a.st_ino);
  EXPECT_EQ(stat_of(t / "dst/sub/c").st_ino, a.st_ino);
  EXPECT_EQ(stat_of(t / "dst/d").st_nlink, 1u);
  EXPECT_NE(stat_of(t / "dst/e").st_ino, a.st_ino);
  EXPECT_TRUE(copy_verified(t / "src", t / "dst2").ok());
}

TEST(Move, AcrossFileSystemsKeepsHardLinksAndHoles) {
  if (::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no /dev/shm";
  TempDir shm("/dev/shm");
  TempDir t;
  make_tree(shm / "src");
  fs::create_hard_link(shm / "src/a.txt", shm / "src/sub/a-again.txt");
  const auto before = manifest(shm / "src");
  write_sparse(shm / "src/disk.img", off_t{256} << 20, {off_t{100} << 20}, std::string(4096, 'd'));
  const auto blocks = stat_of(shm / "src/disk.img").st_blocks;

  ASSERT_TRUE(move_path(shm / "src", t / "dst").ok());
  EXPECT_FALSE(present(shm / "src"));
  EXPECT_LE(stat_of(t / "dst/disk.img").st_blocks, blocks + 64);
  EXPECT_EQ(stat_of(t / "dst/disk.img").st_size, off_t{256} << 20);
  ASSERT_EQ(::unlink((t / "dst/disk.img").c_str()), 0);
  EXPECT_EQ(manifest(t / "dst"), before);
  const auto a = stat_of(t / "dst/a.txt");
  EXPECT_EQ(a.st_nlink, 2u);
  EXPECT_EQ(stat_of(t / "dst/sub/a-again.txt").st_ino, a.st_ino);

  // Put back part way, as recovery does: the missing name is linked to the one in place.
  ASSERT_TRUE(copy_verified(t / "dst", shm / "back").ok());
  ASSERT_EQ(::unlink((shm / "back/a.txt").c_str()), 0);
  ASSERT_TRUE(restore_verified(t / "dst", shm / "back"));
  EXPECT_EQ(stat_of(shm / "back/a.txt").st_ino, stat_of(shm / "back/sub/a-again.txt").st_ino);
  EXPECT_EQ(stat_of(shm / "back/a.txt").st_nlink, 2u);
  // ...unless the one in place no longer holds the same: then it is a copy of its own.
  ASSERT_EQ(::unlink((shm / "back/a.txt").c_str()), 0);
  write_file(shm / "back/sub/a-again.txt", "changed");
  ASSERT_TRUE(restore_verified(t / "dst", shm / "back"));
  EXPECT_EQ(read_file(shm / "back/a.txt"), read_file(t / "dst/a.txt"));
  EXPECT_EQ(stat_of(shm / "back/a.txt").st_nlink, 1u);
}

TEST(Copy, RefusesADestinationInsideItsSource) {
  TempDir t;
  make_tree(t / "src");
  fs::create_directory_symlink(t / "src/sub", t / "into-src");
  fs::create_directories(t / "elsewhere");
  fs::create_directory_symlink(t / "src", t / "elsewhere/alias");
  struct Case {
    const char* name;
    Path dst;
  };
  const std::vector<Case> inside{
      {"itself", t / "src"},
      {"a new subfolder", t / "src/new/deeper"},
      {"an existing subfolder", t / "src/sub/copy"},
      {"written with ..", t / "elsewhere/../src/x"},
      {"through a link into it", t / "into-src/copy"},
      {"through a link to it", t / "elsewhere/alias/copy"},
  };
  const auto before = manifest(t / "src");
  for (const Case& c : inside) {
    SCOPED_TRACE(c.name);
    CopyLog log;
    auto r = copy_tree(t / "src", c.dst, log);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "대상이 원본 안에 있습니다: " + c.dst.native());
    EXPECT_TRUE(log.files.empty() && log.folders.empty());
    EXPECT_EQ(manifest(t / "src"), before);
    EXPECT_FALSE(copy_verified(t / "src", c.dst).ok());
  }
  // A sibling whose name only begins like the source's is not inside it.
  CopyLog log;
  EXPECT_TRUE(copy_tree(t / "src", t / "src-2", log));
  EXPECT_TRUE(copy_tree(t / "src/a.txt", t / "src/sub/a.txt", log));
}

TEST(Errors, NameThePathThatFailed) {
  TempDir t;
  write_file(t / "file", "f");
  CopyLog log;
  EXPECT_EQ(copy_tree(t / "none", t / "x", log).error().message,
            "No such file or directory (os error 2): " + (t / "none").native());
  write_file(t / "other", "o");
  EXPECT_EQ(copy_tree(t / "other", t / "file/inner/x", log).error().message,
            "Not a directory (os error 20): " + (t / "file/inner").native());
  EXPECT_EQ(file_digest(t / "none").error().message,
            "No such file or directory (os error 2): " + (t / "none").native());
  EXPECT_EQ(make_link(t / "l", t / "none").error().message,
            "No such file or directory (os error 2): " + (t / "none").native());
  EXPECT_EQ(remove_tree(t / "none").error().message,
            "No such file or directory (os error 2): " + (t / "none").native());
  EXPECT_EQ(verify_error(move_path(t / "none", t / "y")).message,
            "No such file or directory (os error 2): " + (t / "none").native());
  EXPECT_EQ(restore_verified(t / "none", t / "z").error().code, ENOENT);
}

}  // namespace
