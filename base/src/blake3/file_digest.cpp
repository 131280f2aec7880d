#include "zelto_base/blake3.hpp"
#include "zelto_base/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace zelto_base::blake3 {

namespace {

// Large enough that every read feeds the widest vector unit whole subtrees, small enough
// to stay in the processor's cache between the read and the hashing.
constexpr std::size_t kBufferLen = std::size_t{128} * 1024;

// Page-aligned: the kernel copies into an aligned buffer at several times the speed.
struct alignas(4096) Buffer {
  std::uint8_t bytes[kBufferLen];
};

std::error_code last_error() {
  return {errno, std::generic_category()};
}

}  // namespace

std::expected<Digest, std::error_code> file_digest(const std::filesystem::path& path) {
  // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return std::unexpected(last_error());
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(last_error());
  if (S_ISDIR(st.st_mode)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  if (!S_ISREG(st.st_mode)) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  const auto buf = std::make_unique_for_overwrite<Buffer>();
  Hasher h;
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf->bytes, kBufferLen);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    if (n == 0) break;
    h.update(std::span<const std::uint8_t>(buf->bytes, static_cast<std::size_t>(n)));
  }
  return h.finalize();
}

}  // namespace zelto_base::blake3
