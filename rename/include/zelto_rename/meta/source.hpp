// The bytes a metadata reader reads from: one file held open, or bytes in memory (tests
// and fuzzing). Every read is of exactly N bytes at an absolute offset.
#pragma once

#include <zelto_base/unique_fd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_rename::meta {

class Source {
 public:
  // A regular file, opened without following a link in its place and without waiting on
  // what is not a file: a FIFO or device swapped in after the caller looked gives none.
  static std::optional<Source> open(std::string_view path);
  // Bytes that outlive the source.
  static Source of(std::string_view bytes);

  std::uint64_t size() const { return size_; }
  // Exactly `count` bytes at `offset`; none on a short read or an error.
  std::optional<std::string> read(std::uint64_t offset, std::size_t count) const;
  // The open file's descriptor, -1 for bytes in memory.
  int fd() const { return fd_.get(); }
  // The bytes in memory (empty for a file).
  std::string_view bytes() const { return bytes_; }

 private:
  Source() = default;
  zelto_base::UniqueFd fd_;
  std::string_view bytes_;
  std::uint64_t size_ = 0;
};

}  // namespace zelto_rename::meta
