#include "zelto_desktop_lib/browse/regular_file.hpp"

#include <zelto_base/unique_fd.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zelto_desktop_lib::browse {

namespace {

class FileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "zelto.file"; }
  std::string message(int) const override { return "not a regular file"; }
};

std::error_code last_error() {
  return {errno, std::generic_category()};
}

std::expected<void, std::error_code> regular(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  return std::unexpected(not_regular_error());
}

}  // namespace

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const std::error_code& not_regular_error() {
  static const FileCategory category;
  static const std::error_code code(1, category);
  return code;
}

std::expected<FilePrefix, std::error_code> read_prefix(int dir_fd, const char* name,
                                                       std::size_t limit, bool follow_links) {
  const int no_follow = follow_links ? 0 : AT_SYMLINK_NOFOLLOW;
  struct stat st {};
  // Looked at first, so that a device is never opened at all.
  if (::fstatat(dir_fd, name, &st, no_follow) != 0) return std::unexpected(last_error());
  if (auto r = regular(st); !r) return std::unexpected(r.error());

  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow_links ? 0 : O_NOFOLLOW);
  zelto_base::UniqueFd fd(::openat(dir_fd, name, flags));
  if (!fd) return std::unexpected(last_error());
  // The name may have been swapped for something else in between.
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(last_error());
  if (auto r = regular(st); !r) return std::unexpected(r.error());

  FilePrefix out;
  out.size = static_cast<std::uint64_t>(st.st_size);
  out.bytes.resize(std::min<std::uint64_t>(out.size, limit));
  std::size_t got = 0;
  for (;;) {
    // A file that grew since fstat is still cut at `limit`.
    if (got == out.bytes.size()) {
      if (got >= limit) break;
      out.bytes.resize(std::min(limit, got + 65536));
    }
    const ssize_t n = ::read(fd.get(), out.bytes.data() + got, out.bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.bytes.resize(got);
  return out;
}

}  // namespace zelto_desktop_lib::browse
