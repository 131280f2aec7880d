/*
 * Hashes one regular file, given as an open descriptor or a path, through a FileHasher created for
 * that call. The path form opens the file and passes its descriptor to the other.
 */
#include "zelto_base/blake3.hpp"
#include "zelto_base/blake3_files.hpp"
#include "zelto_base/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zelto_base::blake3 {

namespace {

// Below this, starting threads costs more than they save.
constexpr std::uint64_t kThreadedFrom = std::uint64_t{4} << 20;

std::error_code last_error() {
  return {errno, std::generic_category()};
}

}  // namespace

std::expected<FileHash, std::error_code> file_digest(int fd, const OnRead& on_read,
                                                     unsigned threads) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(last_error());
  if (S_ISDIR(st.st_mode)) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  // Pipes, sockets and devices are refused because the hasher reads at explicit offsets.
  if (!S_ISREG(st.st_mode)) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }
  // Files under 4 MiB are hashed on the calling thread alone. Otherwise `threads` is passed on,
  // and 0 lets FileHasher choose.
  const bool alone = static_cast<std::uint64_t>(st.st_size) < kThreadedFrom;
  FileHasher hasher(alone ? 1 : threads);
  return hasher.digest(fd, on_read);
}

std::expected<Digest, std::error_code> file_digest(const std::filesystem::path& path) {
  // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return std::unexpected(last_error());
  // A FIFO opens without waiting but is then rejected by the type check.
  auto d = file_digest(fd.get());
  if (!d) return std::unexpected(d.error());
  return d->digest;
}

}  // namespace zelto_base::blake3
