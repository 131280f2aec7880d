// Content digests of one file: a quick sampled one (at most three 256 KiB windows) that
// confirms duplicate candidates, and a full one that a plan checks before it removes a
// copy. Both open the file through one guarded step that takes regular files only.
#pragma once

#include "zelto_dup/error.hpp"

#include <zelto_base/blake3.hpp>
#include <zelto_base/unique_fd.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <utility>

namespace zelto_dup::digest {

inline constexpr std::uint64_t kWindow = 262144;
inline constexpr std::uint64_t kWindowThreshold = 1048576;  // sampled only above this
inline constexpr std::size_t kBufferBytes = 262144;         // what callers lend
inline constexpr std::size_t kReadCap = 2147483647;         // no single read asks for more

struct FileDigest {
  zelto_base::blake3::Digest hash{};
  std::uint64_t size = 0;  // the size at opening for three windows, else the bytes read
  std::uint64_t read = 0;  // bytes read and hashed
};

// Opens `path` read-only without following a final link and without blocking, and answers
// the descriptor with the file's size. Anything but a regular file, a link included, is
// refused with kNotRegular; it is decided on the open descriptor, so the entry cannot be
// swapped for a FIFO or a link between the look and the open.
std::expected<std::pair<zelto_base::UniqueFd, std::uint64_t>, Error> open_local(
    const std::string& path);

// Files up to 1 MiB whole, then their byte count; larger ones by three windows (start,
// middle, end), then the size at opening. `buffer` is at least one window long.
std::expected<FileDigest, Error> sample(const std::string& path, std::span<std::uint8_t> buffer);

// Every byte, nothing appended. `progress` is called with each chunk's length; its error
// stops the digest and is returned.
using ChunkProgress = std::function<std::expected<void, Error>(std::uint64_t)>;
std::expected<FileDigest, Error> full(const std::string& path, std::span<std::uint8_t> buffer,
                                      const ChunkProgress& progress);

}  // namespace zelto_dup::digest
