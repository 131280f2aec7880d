/*
 * Opens regular files and hashes them with BLAKE3, either by a sample or in full. Both ways go
 * through `open_local`, which refuses anything but a regular file, and then read from the
 * descriptor it returns, so size, device, inode and content belong to one opened file. A sample
 * takes the length into its hash and a full digest does not, so hashes of the two kinds must not
 * be compared with each other.
 */
#include "zelto_dup/digest.hpp"

#include "frame.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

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
  // A read may give fewer bytes than asked, so the loop goes on until the window is full. The
  // buffer must hold at least kWindow bytes.
  std::size_t got = 0;
  while (got < kWindow) {
    auto n = read_some(fd, buffer.subspan(got), kWindow - got);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return std::unexpected(Error::eof());
    got += *n;
  }
  return {};
}

// Everything from the current offset to the end, in chunks of the buffer's length.
// Answers the bytes read.
std::expected<std::uint64_t, Error> hash_to_end(int fd, std::span<std::uint8_t> buffer,
                                                zelto_base::blake3::Hasher& h) {
  std::uint64_t count = 0;
  for (;;) {
    auto n = read_some(fd, buffer, buffer.size());
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return count;
    h.update(buffer.first(*n));
    count += *n;
  }
}

}  // namespace

std::expected<Opened, Error> open_local(const std::string& path) {
  int fd;
  do {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOFOLLOW refuses a link
    // only as the last part of the path.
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
  return Opened{std::move(owned), static_cast<std::uint64_t>(st.st_size),
                static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::expected<FileDigest, Error> sample(const std::string& path, std::span<std::uint8_t> buffer) {
  auto opened = open_local(path);
  if (!opened) return std::unexpected(opened.error());
  const int fd = opened->fd.get();
  const std::uint64_t size = opened->size;
  zelto_base::blake3::Hasher h;
  if (size > kWindowThreshold) {
    // For 2 MiB and a window of 262144 bytes the offsets are 0, 917504 and 1835008; the last
    // window ends exactly at the end. The size being above the threshold keeps the subtraction
    // from wrapping.
    const std::uint64_t offsets[3] = {0, (size - kWindow) >> 1, size - kWindow};
    for (const std::uint64_t at : offsets) {
      if (auto r = read_window(fd, at, buffer); !r) return std::unexpected(r.error());
      h.update(buffer.first(kWindow));
    }
    h.update(frame::le64(size));
    return FileDigest{h.finalize(), size, 3 * kWindow, opened->dev, opened->ino};
  }
  auto count = hash_to_end(fd, buffer, h);
  if (!count) return std::unexpected(count.error());
  // The bytes counted while reading are hashed and reported, not the size from fstat, so length
  // and content still agree when the file changed after it was opened.
  h.update(frame::le64(*count));
  return FileDigest{h.finalize(), *count, *count, opened->dev, opened->ino};
}

std::expected<FileDigest, Error> full(const std::string& path, const ChunkProgress& progress,
                                      zelto_base::blake3::FileHasher* hasher) {
  auto opened = open_local(path);
  if (!opened) return std::unexpected(opened.error());
  std::optional<Error> stopped;
  const zelto_base::blake3::OnRead on_read = [&](std::uint64_t n) {
    if (!progress) return true;
    auto r = progress(n);
    if (r) return true;
    stopped = r.error();
    return false;
  };
  auto d = hasher ? hasher->digest(opened->fd.get(), on_read)
                  : zelto_base::blake3::file_digest(opened->fd.get(), on_read);
  // Tested before `d`, so that the caller gets the error its progress callback gave and not
  // whatever the stopped digest reports.
  if (stopped) return std::unexpected(*stopped);
  if (!d) return std::unexpected(Error::system(d.error().value()));
  return FileDigest{d->digest, d->bytes, d->bytes, opened->dev, opened->ino};
}

}  // namespace zelto_dup::digest
