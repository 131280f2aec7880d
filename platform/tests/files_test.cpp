/*
 * Checks the file operations on real files: renaming and copying without replacing, keeping mode
 * and times, listing folders, and handling links. Each test gets a fresh directory that is removed
 * afterwards, and at, put and get build paths, write and read inside it. Failures are compared by
 * exact errno value, and after a refusal the tests often look at the files again to see that
 * nothing changed.
 */
#include "zelto_platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace zelto_platform::files {
namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelto-files-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  Path at(const std::string& name) const { return dir_ / name; }
  void put(const std::string& name, const std::string& text) const {
    std::ofstream(at(name), std::ios::binary) << text;
  }
  std::string get(const Path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Path dir_;
};

TEST_F(Files, RenameNeverReplaces) {
  put("a", "A");
  put("b", "B");
  ASSERT_EQ(::mkdir(at("d").c_str(), 0755), 0);
  // An existing file and an existing folder both block the rename, and the reads below show that
  // neither file was touched.
  EXPECT_EQ(rename_noreplace(at("a"), at("b")).error(), EEXIST);
  EXPECT_EQ(rename_noreplace(at("a"), at("d")).error(), EEXIST);
  EXPECT_EQ(get(at("a")), "A");
  EXPECT_EQ(get(at("b")), "B");
  ASSERT_TRUE(rename_noreplace(at("a"), at("c")));
  EXPECT_EQ(get(at("c")), "A");
  EXPECT_EQ(lstat(at("a")).error(), ENOENT);
}

TEST_F(Files, CopyKeepsModeAndTimesAndNeverReplaces) {
  // The distinct ending would expose a copy that lost its last bytes; 300000 + 3 gives the size of
  // 300003 expected below.
  put("src", std::string(300000, 'x') + "end");
  // chmod sets the bits exactly, whereas a mode given at creation is filtered by the umask.
  ASSERT_EQ(::chmod(at("src").c_str(), 0751), 0);
  // Access time comes first, then modification time. The two differ in seconds and nanoseconds, so
  // swapped or rounded values would show.
  const struct timespec times[2] = {{1000000000, 5}, {1100000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, at("src").c_str(), times, 0), 0);
  auto copied = copy_regular(at("src"), at("dst"));
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_EQ(copied->size, 300003u);
  auto m = lstat(at("dst"));  // before reading it moves the access time
  ASSERT_TRUE(m);
  // The comparison is with the permission bits alone, so mode carries no file type; that is in
  // type.
  EXPECT_EQ(m->mode, 0751u);
  EXPECT_EQ(m->mtime, (Time{1100000000, 123456789}));
  EXPECT_EQ(m->atime, (Time{1000000000, 5}));
  EXPECT_EQ(get(at("dst")), get(at("src")));

  put("other", "keep me");
  EXPECT_EQ(copy_regular(at("src"), at("other")).error(), EEXIST);
  EXPECT_EQ(get(at("other")), "keep me");
}

// A FIFO would block an ordinary open for ever; a link is never followed. Neither
// leaves anything at the destination.
TEST_F(Files, CopyRefusesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  put("real", "r");
  ASSERT_EQ(::symlink(at("real").c_str(), at("link").c_str()), 0);
  EXPECT_EQ(copy_regular(at("fifo"), at("out1")).error(), EINVAL);
  EXPECT_EQ(copy_regular(at("link"), at("out2")).error(), ELOOP);
  EXPECT_EQ(copy_regular(dir_, at("out3")).error(), EINVAL);
  EXPECT_EQ(lstat(at("out1")).error(), ENOENT);
  EXPECT_EQ(lstat(at("out2")).error(), ENOENT);
  EXPECT_EQ(lstat(at("out3")).error(), ENOENT);
}

// Files whose size says 0 (procfs) and copies across file systems go through plain reads.
TEST_F(Files, CopyFallsBackToReads) {
  auto proc = copy_regular("/proc/self/mountinfo", at("mounts"));
  ASSERT_TRUE(proc) << proc.error();
  // The line for the root mount has "/" as a field of its own, so finding it shows that real
  // content arrived.
  EXPECT_NE(get(at("mounts")).find(" / "), std::string::npos);
  if (::access("/dev/shm", W_OK) == 0) {
    // The process id keeps runs that happen at the same time from sharing a file.
    const Path shm = "/dev/shm/zelto-files-" + std::to_string(::getpid());
    std::ofstream(shm) << "from another file system";
    auto r = copy_regular(shm, at("shm"));
    // Removed before the assertion, since a failed ASSERT would leave the test and the file
    // behind.
    std::filesystem::remove(shm);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(get(at("shm")), "from another file system");
  }
}

TEST_F(Files, ListsNamesAndReadsLongLinks) {
  put("one", "");
  ASSERT_EQ(::mkdir(at("two").c_str(), 0755), 0);
  std::string target;
  // Makes a target of 600 bytes, to show that read_link returns a long one whole.
  for (int i = 0; i < 300; ++i) target += "t/";
  ASSERT_TRUE(make_symlink(target, at("link")));
  DirReader reader;
  auto names = list(dir_, reader);
  ASSERT_TRUE(names);
  // Names come in no fixed order, so they are sorted before the comparison. The expected list also
  // shows that "." and ".." are left out.
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"link", "one", "two"}));
  EXPECT_EQ(read_link(at("link")).value(), target);
  // lstat describes the link itself, while stat follows it and fails because the target does not
  // exist.
  EXPECT_EQ(lstat(at("link"))->type, Type::link);
  EXPECT_EQ(stat(at("link")).error(), ENOENT);  // dangling
  ASSERT_EQ(::symlink(at("two").c_str(), at("to-two").c_str()), 0);
  // Listing refuses a link even when it leads to a real folder.
  EXPECT_FALSE(list(at("to-two"), reader));
  EXPECT_EQ(make_symlink("x", at("one")).error(), EEXIST);
}

TEST_F(Files, NulBytesAreRefused) {
  // The length of 3 keeps the NUL inside the name; without it the string would end after "a".
  const Path bad(std::string("a\0b", 3));
  EXPECT_EQ(lstat(bad).error(), EINVAL);
  // Cut at the NUL, this would create a folder named "a" in the working directory.
  EXPECT_EQ(make_dir(bad, 0700).error(), EINVAL);
  EXPECT_EQ(copy_regular(bad, at("x")).error(), EINVAL);
}

}  // namespace
}  // namespace zelto_platform::files
