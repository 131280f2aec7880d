/*
 * Opens a regular file and reads it through pread at pos_, the one position that seek, read and
 * read_payload share. The size is taken once at opening and bounds read_payload, while plain read
 * relies on pread to report the end.
 */
#include "probe_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zelto_play::probe {

std::optional<ProbeFile> ProbeFile::open(std::string_view path) {
  // c_str() would end at the NUL and open a different, shorter path.
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string p(path);
  zelto_base::UniqueFd fd(::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  struct stat st {};
  // Checking the open descriptor instead of the path ensures that the file tested is the file
  // read.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return ProbeFile(std::move(fd), static_cast<std::uint64_t>(st.st_size));
}

bool ProbeFile::read(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    // off_t is signed, so a larger position would turn negative.
    if (pos_ > static_cast<std::uint64_t>(INT64_MAX)) return false;
    const ssize_t n =
        ::pread(fd_.get(), out.data() + done, out.size() - done, static_cast<off_t>(pos_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
    pos_ += static_cast<std::uint64_t>(n);
  }
  return true;
}

std::optional<Bytes> ProbeFile::read_payload(std::uint64_t n) {
  if (n > kPayloadLimit) return std::nullopt;
  // Testing pos_ first keeps size_ - pos_ from wrapping after a seek past the end.
  if (pos_ > size_ || n > size_ - pos_) return std::nullopt;
  Bytes out(static_cast<std::size_t>(n));
  if (!read(out)) return std::nullopt;
  return out;
}

std::uint64_t be(View bytes) {
  // Bytes 02 80 give 0x280, which is 640; past eight bytes only the last eight count, and no bytes
  // give 0.
  std::uint64_t v = 0;
  for (const auto b : bytes) v = (v << 8) | b;
  return v;
}

}  // namespace zelto_play::probe
