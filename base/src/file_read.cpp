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

// Opens a regular file only. The name is looked at first, so that a device is not even
// opened (opening some has effects of their own); the descriptor is checked again, since
// the name may change in between.
std::expected<UniqueFd, std::error_code> open_regular(int dir_fd, const char* name, Links links) {
  const bool refuse = links == Links::refuse;
  struct stat st {};
  if (::fstatat(dir_fd, name, &st, refuse ? AT_SYMLINK_NOFOLLOW : 0) != 0) {
    return std::unexpected(last_error());
  }
  if (refuse && S_ISLNK(st.st_mode)) {
    return std::unexpected(std::make_error_code(std::errc::too_many_symbolic_link_levels));
  }
  if (!S_ISREG(st.st_mode))
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  if (refuse) flags |= O_NOFOLLOW;
  UniqueFd fd;
  do {
    fd.reset(::openat(dir_fd, name, flags));
  } while (!fd && errno == EINTR);
  if (!fd) return std::unexpected(last_error());
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(last_error());
  if (!S_ISREG(st.st_mode))
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  return fd;
}

// Reads until the end, or until more than `cap` bytes (fail) or `stop_at` bytes (done).
std::expected<std::string, std::error_code> read_fd(int fd, std::size_t cap, std::size_t stop_at) {
  struct stat st {};
  std::string out;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    out.reserve(std::min({static_cast<std::size_t>(st.st_size), cap, stop_at}));
  }
  char buf[65536];
  while (out.size() < stop_at) {
    const std::size_t want = std::min(sizeof buf, stop_at - out.size());
    const ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > cap) {
      return std::unexpected(std::make_error_code(std::errc::file_too_large));
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

std::expected<std::string, std::error_code> read_at(int dir_fd, const char* name, std::size_t cap,
                                                    std::size_t stop_at, Links links) {
  auto fd = open_regular(dir_fd, name, links);
  if (!fd) return std::unexpected(fd.error());
  return read_fd(fd->get(), cap, stop_at);
}

constexpr std::size_t kNoStop = static_cast<std::size_t>(-1);

}  // namespace

std::expected<std::string, std::error_code> whole(const std::filesystem::path& path,
                                                  std::size_t cap, Links links) {
  return read_at(AT_FDCWD, path.c_str(), cap, kNoStop, links);
}

std::expected<std::string, std::error_code> whole_at(int dir_fd, std::string_view name,
                                                     std::size_t cap, Links links) {
  return read_at(dir_fd, std::string(name).c_str(), cap, kNoStop, links);
}

std::expected<std::string, std::error_code> head(const std::filesystem::path& path,
                                                 std::size_t count, Links links) {
  return read_at(AT_FDCWD, path.c_str(), count, count, links);
}

std::expected<std::string, std::error_code> head_at(int dir_fd, std::string_view name,
                                                    std::size_t count, Links links) {
  return read_at(dir_fd, std::string(name).c_str(), count, count, links);
}

}  // namespace zelto_base::file_read
