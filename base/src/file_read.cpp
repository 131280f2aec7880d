/*
 * Reads regular files into memory under a byte limit, and refuses directories, devices, pipes and,
 * on request, symbolic links. Calls that take a path pass AT_FDCWD, so they share one route with
 * calls relative to a directory descriptor: open_regular checks and opens, then read_fd collects
 * the bytes. The whole-file calls fail past their limit, while the head calls stop at it and
 * succeed.
 */
#include "zelto_base/file_read.hpp"

#include "zelto_base/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zelto_base::file_read {

namespace {

std::error_code last_error() {
  return {errno, std::generic_category()};
}

// Backs the single code for things that are neither regular files nor directories; a directory
// gets the standard is_a_directory code instead.
class NotRegular final : public std::error_category {
 public:
  const char* name() const noexcept override { return "zelto.file"; }
  std::string message(int) const override { return "not a regular file"; }
};

std::expected<void, std::error_code> regular(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  return std::unexpected(not_regular());
}

// Opens a regular file only. The name is looked at first, so that a device is not even
// opened (opening some has effects of their own); the descriptor is checked again, since
// the name may change in between.
std::expected<UniqueFd, std::error_code> open_regular(int dir_fd, const char* name, Links links) {
  const bool refuse = links == Links::refuse;
  struct stat st {};
  if (::fstatat(dir_fd, name, &st, refuse ? AT_SYMLINK_NOFOLLOW : 0) != 0) {
    return std::unexpected(last_error());
  }
  // The stat above described the link itself, so a link is caught here and gets its own error
  // instead of "not a regular file".
  if (refuse && S_ISLNK(st.st_mode)) {
    return std::unexpected(std::make_error_code(std::errc::too_many_symbolic_link_levels));
  }
  if (auto r = regular(st); !r) return std::unexpected(r.error());
  // O_NONBLOCK keeps the open from waiting for a writer if the name has become a FIFO since the
  // check, and O_NOCTTY keeps a terminal from becoming the controlling one.
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  if (refuse) flags |= O_NOFOLLOW;
  UniqueFd fd;
  do {
    fd.reset(::openat(dir_fd, name, flags));
  } while (!fd && errno == EINTR);
  if (!fd) return std::unexpected(last_error());
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(last_error());
  if (auto r = regular(st); !r) return std::unexpected(r.error());
  return fd;
}

// Reads until the end, or until more than `cap` bytes (fail) or `stop_at` bytes (done).
std::expected<Head, std::error_code> read_fd(int fd, std::size_t cap, std::size_t stop_at) {
  struct stat st {};
  Head out;
  // The reported size is only a hint for reserving room, bounded by both limits. Files under /proc
  // can report 0 and still have content, so the loop below reads until read returns 0.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.bytes.reserve(std::min<std::uint64_t>({out.size, cap, stop_at}));
  }
  char buf[65536];
  while (out.bytes.size() < stop_at) {
    // No read asks for bytes past stop_at, so a head call, whose cap equals its stop, cannot trip
    // the cap check.
    const std::size_t want = std::min(sizeof buf, stop_at - out.bytes.size());
    const ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (n == 0) break;
    // With a cap of 10 and 8 bytes held, reading 3 more fails, while reading 2 more fits exactly.
    if (out.bytes.size() + static_cast<std::size_t>(n) > cap) {
      return std::unexpected(std::make_error_code(std::errc::file_too_large));
    }
    out.bytes.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

std::expected<Head, std::error_code> read_at(int dir_fd, const char* name, std::size_t cap,
                                             std::size_t stop_at, Links links) {
  auto fd = open_regular(dir_fd, name, links);
  if (!fd) return std::unexpected(fd.error());
  return read_fd(fd->get(), cap, stop_at);
}

std::expected<std::string, std::error_code> bytes_of(std::expected<Head, std::error_code> r) {
  if (!r) return std::unexpected(r.error());
  return std::move(r->bytes);
}

constexpr std::size_t kNoStop = static_cast<std::size_t>(-1);

}  // namespace

const std::error_code& not_regular() {
  static const NotRegular category;
  // An error_code keeps a pointer to its category, so both are static and outlive every copy
  // handed out.
  static const std::error_code code(1, category);
  return code;
}

std::expected<std::string, std::error_code> whole(const std::filesystem::path& path,
                                                  std::size_t cap, Links links) {
  return bytes_of(read_at(AT_FDCWD, path.c_str(), cap, kNoStop, links));
}

std::expected<std::string, std::error_code> whole_at(int dir_fd, std::string_view name,
                                                     std::size_t cap, Links links) {
  // A string_view need not end in NUL. The temporary string lives until the whole expression is
  // done, so the pointer stays valid throughout the read.
  return bytes_of(read_at(dir_fd, std::string(name).c_str(), cap, kNoStop, links));
}

std::expected<Head, std::error_code> head(const std::filesystem::path& path, std::size_t count,
                                          Links links) {
  return read_at(AT_FDCWD, path.c_str(), count, count, links);
}

std::expected<Head, std::error_code> head_at(int dir_fd, std::string_view name, std::size_t count,
                                             Links links) {
  return read_at(dir_fd, std::string(name).c_str(), count, count, links);
}

std::expected<Opened, std::error_code> open(const std::filesystem::path& path, Links links) {
  auto fd = open_regular(AT_FDCWD, path.c_str(), links);
  if (!fd) return std::unexpected(fd.error());
  struct stat st {};
  // Asking the descriptor gives the size of the file being handed out, even if the name now leads
  // elsewhere.
  if (::fstat(fd->get(), &st) != 0) return std::unexpected(last_error());
  return Opened{std::move(*fd), static_cast<std::uint64_t>(st.st_size)};
}

}  // namespace zelto_base::file_read
