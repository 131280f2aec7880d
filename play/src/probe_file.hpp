// The probe's view of the file: reads at a position it keeps itself, and refuses reads
// that the file cannot hold before it allocates anything.
#pragma once

#include <zelto_base/unique_fd.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zelto_play::probe {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

// The largest payload read into memory.
inline constexpr std::uint64_t kPayloadLimit = 64ull * 1024 * 1024;

class ProbeFile {
 public:
  // Opens without blocking (a FIFO or device must never hang the probe) and keeps only a
  // regular file.
  static std::optional<ProbeFile> open(std::string_view path);

  std::uint64_t size() const { return size_; }
  std::uint64_t pos() const { return pos_; }
  void seek(std::uint64_t pos) { pos_ = pos; }

  // Exactly out.size() bytes at the position, which moves past them; false at the end of
  // the file or on an error.
  bool read(std::span<std::uint8_t> out);

  // Exactly n bytes (at most kPayloadLimit, and no more than the file has left).
  std::optional<Bytes> read_payload(std::uint64_t n);

 private:
  ProbeFile(zelto_base::UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}

  zelto_base::UniqueFd fd_;
  std::uint64_t size_ = 0;
  std::uint64_t pos_ = 0;
};

// Big-endian unsigned values.
std::uint64_t be(View bytes);

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace zelto_play::probe
