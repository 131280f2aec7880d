// Small helpers for tests that build real trees in a temporary folder.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "zelto_testsupport/child.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace zelto_scan::testing {

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/zelto-scan-XXXXXX";
    path_ = ::mkdtemp(tmpl);
    ::chmod(path_.c_str(), 0755);
  }
  // rm copes with trees deeper than PATH_MAX.
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, std::size_t bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  if (bytes) {
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes)), 0);
  }
  ::close(fd);
}

inline void make_dir(const std::string& path, mode_t mode = 0755) {
  ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path;
  ::chmod(path.c_str(), mode);
}

using zelto_testsupport::run_in_child;

// For a forked child: puts a fresh tmpfs over `dir` in a private mount namespace, so that a
// large test tree vanishes with the child instead of being removed from a busy disk. False
// where mounts are not allowed; the tree then goes to the disk as usual.
inline bool private_tmpfs(const std::string& dir) {
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "mode=0755") == 0;
}

// What find says about a tree: folders and other entries below the root, and the bytes of
// entries that are neither folders nor links.
struct FindCounts {
  std::uint64_t dirs = 0;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

inline FindCounts find_counts(const std::string& root) {
  FindCounts c;
  std::string cmd = "find '" + root + "' -mindepth 1 -printf '%y %s\\0'";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return c;
  std::string rec;
  int ch;
  while ((ch = std::fgetc(p)) != EOF) {
    if (ch != 0) {
      rec.push_back(static_cast<char>(ch));
      continue;
    }
    char type = rec.empty() ? '?' : rec[0];
    std::uint64_t size = std::strtoull(rec.c_str() + 2, nullptr, 10);
    if (type == 'd') {
      ++c.dirs;
    } else {
      ++c.files;
      if (type != 'l') c.bytes += size;
    }
    rec.clear();
  }
  ::pclose(p);
  return c;
}

}  // namespace zelto_scan::testing
