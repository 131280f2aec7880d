// An advisory lock (flock) on a lock file, held across processes for as long as the object
// lives: the other half of a store's in-process lock, since tools and a second instance
// with its own data-folder override may work on the same data folder.
#pragma once

#include "zelto_base/unique_fd.hpp"

#include <expected>
#include <filesystem>
#include <system_error>

namespace zelto_base {

class FileLock {
 public:
  // Waits until this process holds the lock on `path`, created 0600 (with its folders,
  // 0700) when missing. The lock file is never removed: removing it would let two
  // processes lock two different files of the same name.
  static std::expected<FileLock, std::error_code> acquire(const std::filesystem::path& path);

  // The lock file of a store: its name with ".lock" added.
  static std::filesystem::path beside(const std::filesystem::path& store);

 private:
  explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;  // closing it releases the lock
};

}  // namespace zelto_base
