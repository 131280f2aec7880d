/*
 * Gives random access to a file or a byte string through one read() call, which delivers exactly
 * the bytes asked for or nothing.
 */
#include "zelto_rename/meta/source.hpp"

#include <zelto_base/file_read.hpp>

#include <unistd.h>

#include <cerrno>

namespace zelto_rename::meta {

std::optional<Source> Source::open(std::string_view path) {
  auto opened =
      zelto_base::file_read::open(std::string(path), zelto_base::file_read::Links::refuse);
  if (!opened) return std::nullopt;
  Source s;
  s.fd_ = std::move(opened->fd);
  s.size_ = opened->size;
  return s;
}

Source Source::of(std::string_view bytes) {
  Source s;
  s.bytes_ = bytes;
  s.size_ = bytes.size();
  return s;
}

std::optional<std::string> Source::read(std::uint64_t offset, std::size_t count) const {
  // Comparing with what remains, instead of adding offset and count, rules out wrap-around, and it
  // happens before a buffer is allocated.
  if (offset > size_ || count > size_ - offset) return std::nullopt;
  if (!fd_) return std::string(bytes_.substr(offset, count));
  std::string out(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n =
        ::pread(fd_.get(), out.data() + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file has become shorter than the size noted at opening.
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace zelto_rename::meta
