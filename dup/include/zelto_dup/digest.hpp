// Content digests of one file: a quick sampled one (at most three 256 KiB windows) that
// confirms duplicate candidates, and a full one that a plan checks before it removes a
// copy. Both open the file through one guarded step that takes regular files only.
#pragma once

#include "zelto_dup/error.hpp"

#include <zelto_base/blake3.hpp>
#include <zelto_base/blake3_files.hpp>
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
  // The file's identity: two names of one file (hard links) share it.
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
};

struct Opened {
  zelto_base::UniqueFd fd;
  std::uint64_t size = 0;
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
};

// Opens `path` read-only without following a final link and without blocking, and answers
// the descriptor with the file's size and identity. Anything but a regular file, a link included,
// is refused with kNotRegular; it is decided on the open descriptor, so the entry cannot be swapped
// for a FIFO or a link between the look and the open.
std::expected<Opened, Error> open_local(const std::string& path);

// Files up to 1 MiB whole, then their byte count; larger ones by three windows (start,
// middle, end), then the size at opening. `buffer` is at least one window long.
std::expected<FileDigest, Error> sample(const std::string& path, std::span<std::uint8_t> buffer);

// Every byte, nothing appended: the plain BLAKE3 of the contents, a large file on several
// threads (those of `hasher` when given). `progress` is called with the length of each
// part read, one call at a time; its error stops the digest and is returned.
using ChunkProgress = std::function<std::expected<void, Error>(std::uint64_t)>;
std::expected<FileDigest, Error> full(const std::string& path, const ChunkProgress& progress,
                                      zelto_base::blake3::FileHasher* hasher = nullptr);

}  // namespace zelto_dup::digest
