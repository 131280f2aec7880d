// BLAKE3 (the published algorithm): the digest behind copy verification, duplicate
// detection and shared file lists. Chunks are hashed several at a time with the widest
// vector unit the processor has, picked once at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace zelto_base::blake3 {

inline constexpr std::size_t kOutLen = 32;
inline constexpr std::size_t kBlockLen = 64;
inline constexpr std::size_t kChunkLen = 1024;

using Digest = std::array<std::uint8_t, kOutLen>;

// The ways chunks can be hashed; each gives the same digests.
enum class Backend : std::uint8_t { portable, sse41, avx2, avx512 };

// The widest backend this processor runs.
Backend best_backend();
bool supported(Backend b);
std::string_view backend_name(Backend b);

namespace detail {
// A chunk hashed a block at a time: a partial chunk, or one on an unaligned boundary.
struct ChunkState {
  ChunkState();  // starts from the IV
  std::size_t len() const { return kBlockLen * blocks_done + buf_len; }
  void update(const std::uint8_t* in, std::size_t n);

  std::array<std::uint32_t, 8> cv;
  std::uint64_t counter = 0;
  std::array<std::uint8_t, kBlockLen> buf{};
  std::size_t buf_len = 0;
  std::size_t blocks_done = 0;
};
}  // namespace detail

// Incremental hashing: update() any number of times, then finalize().
class Hasher {
 public:
  Hasher();
  // A backend the processor does not support falls back to the best one it does.
  explicit Hasher(Backend b);

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes);

  Digest finalize() const;
  // Extended output: any number of bytes, the first 32 being the digest.
  void finalize(std::span<std::uint8_t> out) const;

  // For parts hashed elsewhere (on other threads): takes the chaining value of a whole
  // subtree of `chunks` chunks, a power of two, as the next input. The input so far must
  // be a multiple of that size, so the subtree sits where the tree puts one.
  void push_subtree(const Digest& cv, std::uint64_t chunks);
  // The chaining value of `bytes`, a power-of-two number of whole chunks that starts at
  // chunk `counter` (a multiple of that number) and is never the whole input.
  static Digest subtree_cv(std::span<const std::uint8_t> bytes, std::uint64_t counter, Backend b);

 private:
  void push_cv(const std::uint8_t* cv, std::uint64_t chunk_counter);
  void merge_stack(std::uint64_t total_chunks);

  Backend backend_;
  detail::ChunkState chunk_;
  // Chaining values of finished subtrees: 54 levels cover 2^64 bytes, and merging waits
  // for more input, so one more may be pending.
  std::array<std::uint8_t, 55 * kOutLen> stack_{};
  std::size_t stack_len_ = 0;
};

Digest hash(std::span<const std::uint8_t> bytes);
Digest hash(std::string_view bytes);

// Lower-case hexadecimal, as b3sum prints it.
std::string hex(std::span<const std::uint8_t> digest);

// The bytes just hashed, told one call at a time; false stops the digest, which then
// answers std::errc::operation_canceled.
using OnRead = std::function<bool(std::uint64_t)>;

struct FileHash {
  Digest digest{};
  std::uint64_t bytes = 0;  // read and hashed, to the file's real end
};

// The digest of a regular file's contents. A large file is hashed in parts on several
// threads (at the calling thread's disk I/O priority) and the parts' chaining values are
// merged as the tree prescribes, so the digest is the same as one read start to end.
// Opening never blocks: a FIFO, socket or device is refused (std::errc::invalid_argument),
// a folder is std::errc::is_a_directory. Links are followed.
std::expected<Digest, std::error_code> file_digest(const std::filesystem::path& path);
// The same for an open descriptor, read from offset 0 to its end whatever its position.
// `threads` counts the calling one; 0 takes one per hardware thread.
std::expected<FileHash, std::error_code> file_digest(int fd, const OnRead& on_read = {},
                                                     unsigned threads = 0);

}  // namespace zelto_base::blake3
