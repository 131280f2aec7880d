#include "zelto_dup/digest.hpp"

#include "frame.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zelto_dup::digest {
namespace {

// One read of at most the buffer's length (and the cap), EINTR repeated; 0 at the end.
std::expected<std::size_t, Error> read_some(int fd, std::span<std::uint8_t> buffer,
                                            std::size_t want) {
  want = std::min({want, buffer.size(), kReadCap});
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), want);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::unexpected(Error::system(errno));
  }
}

// Exactly one window at `offset`, or an end-of-file error when the file is shorter.
std::expected<void, Error> read_window(int fd, std::uint64_t offset,
                                       std::span<std::uint8_t> buffer) {
  if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return std::unexpected(Error::system(errno));
  }
  std::size_t got = 0;
  while (got < kWindow) {
    auto n = read_some(fd, buffer.subspan(got), kWindow - got);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return std::unexpected(Error::eof());
    got += *n;
  }
  return {};
}

// Hashes everything from the current offset to the end, in chunks of the buffer's length;
// `progress` (when given) sees each chunk after it is hashed. Answers the bytes read.
std::expected<std::uint64_t, Error> hash_to_end(int fd, std::span<std::uint8_t> buffer,
                                                zelto_base::blake3::Hasher& h,
                                                const ChunkProgress* progress) {
  std::uint64_t count = 0;
  for (;;) {
    auto n = read_some(fd, buffer, buffer.size());
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return count;
    h.update(buffer.first(*n));
    if (progress && *progress) {
      if (auto r = (*progress)(*n); !r) return std::unexpected(r.error());
    }
    count += *n;
  }
}

}  // namespace

std::expected<std::pair<zelto_base::UniqueFd, std::uint64_t>, Error> open_local(
    const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A final link (ELOOP) and a socket (ENXIO) are entries of the wrong kind.
    if (errno == ELOOP || errno == ENXIO) return std::unexpected(Error::invalid(kNotRegular));
    return std::unexpected(Error::system(errno));
  }
  zelto_base::UniqueFd owned(fd);
  struct stat st {};
  if (::fstat(owned.get(), &st) != 0) return std::unexpected(Error::system(errno));
  if (!S_ISREG(st.st_mode)) return std::unexpected(Error::invalid(kNotRegular));
  return std::pair{std::move(owned), static_cast<std::uint64_t>(st.st_size)};
}

std::expected<FileDigest, Error> sample(const std::string& path, std::span<std::uint8_t> buffer) {
  auto opened = open_local(path);
  if (!opened) return std::unexpected(opened.error());
  const int fd = opened->first.get();
  const std::uint64_t size = opened->second;
  zelto_base::blake3::Hasher h;
  if (size > kWindowThreshold) {
    const std::uint64_t offsets[3] = {0, (size - kWindow) >> 1, size - kWindow};
    for (const std::uint64_t at : offsets) {
      if (auto r = read_window(fd, at, buffer); !r) return std::unexpected(r.error());
      h.update(buffer.first(kWindow));
    }
    h.update(frame::le64(size));
    return FileDigest{h.finalize(), size, 3 * kWindow};
  }
  auto count = hash_to_end(fd, buffer, h, nullptr);
  if (!count) return std::unexpected(count.error());
  h.update(frame::le64(*count));
  return FileDigest{h.finalize(), *count, *count};
}

std::expected<FileDigest, Error> full(const std::string& path, std::span<std::uint8_t> buffer,
                                      const ChunkProgress& progress) {
  auto opened = open_local(path);
  if (!opened) return std::unexpected(opened.error());
  const int fd = opened->first.get();
  zelto_base::blake3::Hasher h;
  auto count = hash_to_end(fd, buffer, h, &progress);
  if (!count) return std::unexpected(count.error());
  return FileDigest{h.finalize(), *count, *count};
}

}  // namespace zelto_dup::digest
