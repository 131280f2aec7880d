/*
 * Opens folders, reads their entries in bulk and fetches entry status, with failures handed back
 * as errno values. A folder descriptor from open_dir or open_dir_at goes to DirReader::next again
 * and again until a batch comes back empty, and an entry's name can go to stat_at with the same
 * descriptor. Each call of next refills the reader's one buffer, so names needed longer must be
 * copied first.
 */
#include "zelto_platform/dirbulk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace zelto_platform {
namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

int retry_openat(int at, const char* path, int flags) {
  int fd;
  do {
    fd = ::openat(at, path, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::expected<EntryStatus, int> do_statx(int dir_fd, const char* name, int flags) {
  struct statx sx;
  constexpr unsigned kMask =
      STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_INO | STATX_BTIME;
  int rc;
  do {
    rc = ::statx(dir_fd, name, flags, kMask, &sx);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return std::unexpected(errno);
  EntryStatus st;
  st.mode = sx.stx_mode;
  // A file system may leave out fields that were asked for; stx_mask tells which ones hold real
  // values.
  st.size = (sx.stx_mask & STATX_SIZE) ? sx.stx_size : 0;
  st.has_mtime = (sx.stx_mask & STATX_MTIME) != 0;
  st.mtime_sec = sx.stx_mtime.tv_sec;
  st.mtime_nsec = sx.stx_mtime.tv_nsec;
  st.has_btime = (sx.stx_mask & STATX_BTIME) != 0;
  st.btime_sec = sx.stx_btime.tv_sec;
  st.dev_major = sx.stx_dev_major;
  st.dev_minor = sx.stx_dev_minor;
  st.ino = sx.stx_ino;
  return st;
}

}  // namespace

std::expected<zelto_base::UniqueFd, int> open_dir(std::string_view path, bool follow_last) {
  // An embedded NUL would end the C string early and open a different, shorter path.
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::unexpected(ENOENT);
  // O_NOFOLLOW concerns the last component only; links earlier in the path are still followed.
  const int last_flags = kOpenFlags | (follow_last ? 0 : O_NOFOLLOW);
  std::string piece;
  if (path.size() < PATH_MAX) {
    piece.assign(path);
    int fd = retry_openat(AT_FDCWD, piece.c_str(), last_flags);
    if (fd < 0) return std::unexpected(errno);
    return zelto_base::UniqueFd(fd);
  }
  // Too long for one call: walk down in pieces that each fit, cutting at separators.
  zelto_base::UniqueFd at;
  std::string_view rest = path;
  if (rest.front() == '/') {
    int fd = retry_openat(AT_FDCWD, "/", kOpenFlags);
    if (fd < 0) return std::unexpected(errno);
    at.reset(fd);
    rest.remove_prefix(1);
  }
  while (!rest.empty()) {
    std::string_view chunk = rest;
    bool last = true;
    if (rest.size() >= PATH_MAX) {
      // PATH_MAX (4096) includes the ending NUL, so a piece may hold 4095 bytes. With 4999 bytes
      // left and the last fitting slash at 4090, the piece is 4090 bytes; dropping it and the
      // slash leaves 908 for the final open.
      std::size_t cut = rest.rfind('/', PATH_MAX - 1);
      if (cut == std::string_view::npos || cut == 0) return std::unexpected(ENAMETOOLONG);
      chunk = rest.substr(0, cut);
      last = false;
    }
    piece.assign(chunk);
    int fd = retry_openat(at ? at.get() : AT_FDCWD, piece.c_str(), last ? last_flags : kOpenFlags);
    if (fd < 0) return std::unexpected(errno);
    at.reset(fd);
    // The separators must go too: a piece starting with a slash would be absolute, and openat
    // would ignore the folder reached so far.
    rest.remove_prefix(chunk.size());
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  }
  if (!at) return std::unexpected(ENOENT);
  return at;
}

std::expected<zelto_base::UniqueFd, int> open_dir_at(int dir_fd, const char* name) {
  const int fd = retry_openat(dir_fd, name, kOpenFlags | O_NOFOLLOW);
  if (fd < 0) return std::unexpected(errno);
  return zelto_base::UniqueFd(fd);
}

// At the end of the batch rec_ keeps its former content, since there is no record to read there.
void DirBatch::Iterator::load() {
  if (p_ >= end_) return;
  const auto* d = reinterpret_cast<const struct dirent64*>(p_);
  rec_.ino = d->d_ino;
  rec_.type = d->d_type;
  rec_.name = std::string_view(d->d_name);
}

DirBatch::Iterator& DirBatch::Iterator::operator++() {
  const auto* d = reinterpret_cast<const struct dirent64*>(p_);
  // A zero record length would loop for ever; treat it as the end of the batch.
  p_ = d->d_reclen == 0 ? end_ : p_ + d->d_reclen;
  if (p_ > end_) p_ = end_;
  load();
  return *this;
}

// Not zero-filled: getdents writes every byte it returns, and pages it never reaches cost nothing.
DirReader::DirReader() : buffer_(std::make_unique_for_overwrite<std::byte[]>(kBufferBytes)) {}

// The read position lives in the open descriptor, so each call carries on where the last stopped.
// Interrupted calls are repeated at most kEintrRetries times, then EINTR is returned.
std::expected<DirBatch, int> DirReader::next(int dir_fd) {
  for (int attempt = 0;; ++attempt) {
    ssize_t n = ::getdents64(dir_fd, buffer_.get(), kBufferBytes);
    if (n >= 0) return DirBatch(buffer_.get(), static_cast<std::size_t>(n));
    if (errno != EINTR || attempt >= kEintrRetries) return std::unexpected(errno);
  }
}

std::expected<EntryStatus, int> stat_at(int dir_fd, const char* name) {
  return do_statx(dir_fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
}

std::expected<EntryStatus, int> stat_path(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::unexpected(ENOENT);
  const std::string terminated(path);
  return do_statx(AT_FDCWD, terminated.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
}

std::expected<EntryStatus, int> stat_fd(int fd) {
  // With AT_EMPTY_PATH, the empty name makes statx describe the descriptor itself.
  return do_statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
}

}  // namespace zelto_platform
