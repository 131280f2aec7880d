// Shared between the BLAKE3 front end and its vector backends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zelto_base::blake3::detail {

inline constexpr std::array<std::uint32_t, 8> kIv{0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                                  0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// The message word order of each of the seven rounds.
inline constexpr std::uint8_t kSchedule[7][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8},
    {3, 4, 10, 12, 13, 2, 7, 14, 6, 5, 9, 0, 11, 15, 8, 1},
    {10, 7, 12, 9, 14, 3, 13, 15, 4, 0, 11, 2, 5, 8, 1, 6},
    {12, 13, 9, 11, 15, 10, 14, 8, 7, 2, 5, 3, 0, 1, 6, 4},
    {9, 14, 11, 5, 8, 12, 15, 1, 13, 3, 0, 10, 2, 6, 4, 7},
    {11, 15, 5, 0, 1, 9, 8, 6, 14, 10, 2, 12, 3, 4, 7, 13},
};

enum Flag : std::uint8_t {
  kChunkStart = 1,
  kChunkEnd = 2,
  kParent = 4,
  kRoot = 8,
};

inline constexpr std::size_t kMaxDegree = 16;

inline std::uint32_t load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);  // x86-64 is little-endian, as the algorithm's words are
  return v;
}

inline void store32(std::uint8_t* p, std::uint32_t v) {
  std::memcpy(p, &v, 4);
}

// Hashes `count` inputs of `blocks` whole blocks each from the chaining value `key`,
// writing 32 bytes per input to `out`. Input i uses counter + i when `step_counter`,
// else `counter`. The first block adds `flags_start`, the last `flags_end`.
struct ManyArgs {
  const std::uint8_t* const* inputs;
  std::size_t count;
  std::size_t blocks;
  const std::uint32_t* key;
  std::uint64_t counter;
  bool step_counter;
  std::uint8_t flags;
  std::uint8_t flags_start;
  std::uint8_t flags_end;
  std::uint8_t* out;
};

using HashMany = void (*)(const ManyArgs&);

void hash_many_portable(const ManyArgs& a);
void hash_many_sse41(const ManyArgs& a);
void hash_many_avx2(const ManyArgs& a);
void hash_many_avx512(const ManyArgs& a);

// One compression; writes the 16-word state for extended output.
void compress(const std::uint32_t cv[8], const std::uint8_t block[64], std::uint8_t block_len,
              std::uint64_t counter, std::uint8_t flags, std::uint32_t out[16]);

}  // namespace zelto_base::blake3::detail
