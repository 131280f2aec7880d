/*
 * Takes an exclusive advisory lock on a file, creating the file and its parent directories when
 * they are absent, and waits while another holder has it.
 */
#include "zelto_base/file_lock.hpp"

#include "zelto_base/atomic_file.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace zelto_base {

namespace {

int open_lock(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
}

}  // namespace

std::expected<FileLock, std::error_code> FileLock::acquire(const std::filesystem::path& path) {
  UniqueFd fd(open_lock(path));
  // With O_CREAT, ENOENT usually means a parent directory is missing, so the directories are made
  // and the open is tried once more.
  if (!fd && errno == ENOENT) {
    if (auto made = atomic_file::make_dirs(path.parent_path()); !made) {
      return std::unexpected(made.error());
    }
    fd.reset(open_lock(path));
  }
  if (!fd) return std::unexpected(std::error_code(errno, std::system_category()));
  while (::flock(fd.get(), LOCK_EX) != 0) {
    // A signal may interrupt the wait; flock is called again only then.
    if (errno != EINTR) return std::unexpected(std::error_code(errno, std::system_category()));
  }
  return FileLock(std::move(fd));
}

std::filesystem::path FileLock::beside(const std::filesystem::path& store) {
  std::filesystem::path lock = store;
  lock += ".lock";
  return lock;
}

}  // namespace zelto_base
