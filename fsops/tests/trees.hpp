// Fixture trees, what they hold, and a second file system to move them onto.
#pragma once

#include "temp_dir.hpp"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace zelto_fsops::testing {

inline bool present(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

// Type, size (files), mode and link text of everything below `root`, by relative path.
inline std::set<std::string> manifest(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::set<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
    const auto& e = *it;
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string row =
        e.path().native().substr(root.native().size()) + " " + std::to_string(st.st_mode);
    if (S_ISREG(st.st_mode)) row += " " + read_file(e.path());
    if (S_ISLNK(st.st_mode)) row += " -> " + fs::read_symlink(e.path()).native();
    out.insert(row);
  }
  return out;
}

inline void make_tree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  write_file(root / "a.txt", "alpha");
  write_file(root / "sub/b.bin", std::string(200000, 'b'));
  write_file(root / "sub/zero", "");
  fs::create_directories(root / "sub/empty");
  fs::create_symlink("../a.txt", root / "sub/to-a");
  fs::create_symlink("/nowhere/at/all", root / "dangling");
  write_file(root / "odd \n name \xff", "odd");
  ::chmod((root / "a.txt").c_str(), 0640);
  ::chmod((root / "sub").c_str(), 0700);  // a private folder must not arrive open
}

// A fresh tmpfs in `dir`, mounted in a mount namespace of this process alone and unmounted
// when it ends; not there (path() empty) where the process may not mount.
class OtherVolume {
 public:
  explicit OtherVolume(const TempDir& dir) {
    if (::unshare(CLONE_NEWNS) != 0) return;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    const auto at = dir / "volume";
    std::filesystem::create_directories(at);
    if (::mount("zelto-test", at.c_str(), "tmpfs", 0, "size=256m") == 0) path_ = at;
  }
  ~OtherVolume() {
    if (!path_.empty()) ::umount2(path_.c_str(), MNT_DETACH);
  }
  OtherVolume(const OtherVolume&) = delete;
  OtherVolume& operator=(const OtherVolume&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace zelto_fsops::testing
