// The chunk-parallel core: N inputs hashed side by side, one input per vector lane.
// Each backend includes this in a file compiled for its instruction set; every function
// here is static so no backend's code can be linked in place of another's.
#pragma once

#include "internal.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace zelto_base::blake3::detail {

// N words as one vector, and the same bits as bytes.
template <int N>
struct Lanes;
template <>
struct Lanes<4> {
  typedef std::uint32_t Vec __attribute__((vector_size(16)));
  typedef std::uint8_t Bytes __attribute__((vector_size(16)));
};
template <>
struct Lanes<8> {
  typedef std::uint32_t Vec __attribute__((vector_size(32)));
  typedef std::uint8_t Bytes __attribute__((vector_size(32)));
};
template <>
struct Lanes<16> {
  typedef std::uint32_t Vec __attribute__((vector_size(64)));
  typedef std::uint8_t Bytes __attribute__((vector_size(64)));
};
template <int N>
using Vec = typename Lanes<N>::Vec;
template <int N>
using Bytes = typename Lanes<N>::Bytes;

#define ZELTO_LANES_INLINE [[gnu::always_inline]] static inline

template <int N>
ZELTO_LANES_INLINE Vec<N> splat(std::uint32_t x) {
  Vec<N> v;
  for (int i = 0; i < N; ++i) v[i] = x;
  return v;
}

// Rotations by whole bytes are one byte shuffle; the others two shifts and an or.
template <int N, int R, std::size_t... I>
ZELTO_LANES_INLINE Vec<N> rot_bytes(Vec<N> x, std::index_sequence<I...>) {
  constexpr int k = R / 8;
  const Bytes<N> mask{static_cast<std::uint8_t>((I & ~3u) | ((I + k) & 3u))...};
  return reinterpret_cast<Vec<N>>(__builtin_shuffle(reinterpret_cast<Bytes<N>>(x), mask));
}

// With 16 lanes the shifts are kept: AVX-512F rotates words in one instruction, while a
// byte shuffle of a 64-byte vector needs AVX-512BW and is otherwise done a byte at a time.
template <int N, int R>
ZELTO_LANES_INLINE Vec<N> rotr(Vec<N> x) {
  if constexpr (R % 8 == 0 && N != 16) {
    return rot_bytes<N, R>(x, std::make_index_sequence<4 * N>{});
  } else {
    return (x >> R) | (x << (32 - R));
  }
}

template <int N>
ZELTO_LANES_INLINE void g(Vec<N>* v, int a, int b, int c, int d, Vec<N> x, Vec<N> y) {
  v[a] = v[a] + v[b] + x;
  v[d] = rotr<N, 16>(v[d] ^ v[a]);
  v[c] = v[c] + v[d];
  v[b] = rotr<N, 12>(v[b] ^ v[c]);
  v[a] = v[a] + v[b] + y;
  v[d] = rotr<N, 8>(v[d] ^ v[a]);
  v[c] = v[c] + v[d];
  v[b] = rotr<N, 7>(v[b] ^ v[c]);
}

template <int N>
ZELTO_LANES_INLINE void round_of(Vec<N>* v, const Vec<N>* m, int r) {
  const std::uint8_t* s = kSchedule[r];
  g<N>(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
  g<N>(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
  g<N>(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
  g<N>(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
  g<N>(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
  g<N>(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
  g<N>(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
  g<N>(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
}

// Shuffle masks of one transpose stage: rows i and i+B swap their off-diagonal B-blocks.
template <int N, int B, bool High, std::size_t... I>
ZELTO_LANES_INLINE Vec<N> swap_mask(std::index_sequence<I...>) {
  if constexpr (High) {
    return Vec<N>{static_cast<std::uint32_t>((I & B) ? N + I : (I ^ B))...};
  } else {
    return Vec<N>{static_cast<std::uint32_t>((I & B) ? N + (I ^ B) : I)...};
  }
}

// Transposes N rows of N words in place: afterwards row w holds word w of every lane.
template <int N>
ZELTO_LANES_INLINE void transpose(Vec<N>* rows) {
  auto stage = [rows]<int B>() {
    const Vec<N> lo = swap_mask<N, B, false>(std::make_index_sequence<N>{});
    const Vec<N> hi = swap_mask<N, B, true>(std::make_index_sequence<N>{});
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) {
      if (i & B) continue;
      const Vec<N> a = rows[i];
      const Vec<N> b = rows[i + B];
      rows[i] = __builtin_shuffle(a, b, lo);
      rows[i + B] = __builtin_shuffle(a, b, hi);
    }
  };
  stage.template operator()<1>();
  if constexpr (N > 2) stage.template operator()<2>();
  if constexpr (N > 4) stage.template operator()<4>();
  if constexpr (N > 8) stage.template operator()<8>();
}

// The 16 message words of block `block` of N inputs, word-major.
template <int N>
ZELTO_LANES_INLINE void load_message(const std::uint8_t* const* in, std::size_t block, Vec<N>* m) {
  const std::size_t off = block * 64;
#pragma GCC unroll 4
  for (int group = 0; group < 16 / N; ++group) {
    Vec<N>* rows = m + group * N;
#pragma GCC unroll 16
    for (int lane = 0; lane < N; ++lane) {
      __builtin_memcpy(&rows[lane], in[lane] + off + group * N * 4, sizeof(Vec<N>));
    }
    transpose<N>(rows);
  }
}

// Hashes exactly N inputs.
template <int N>
ZELTO_LANES_INLINE void hash_n(const ManyArgs& a, const std::uint8_t* const* in,
                               std::uint64_t counter, std::uint8_t* out) {
  Vec<N> h[8];
  for (int i = 0; i < 8; ++i) h[i] = splat<N>(a.key[i]);
  Vec<N> lo{};
  Vec<N> hi{};
  for (int lane = 0; lane < N; ++lane) {
    const std::uint64_t c = counter + (a.step_counter ? static_cast<std::uint64_t>(lane) : 0);
    lo[lane] = static_cast<std::uint32_t>(c);
    hi[lane] = static_cast<std::uint32_t>(c >> 32);
  }
  const Vec<N> block_len = splat<N>(64);
  for (std::size_t b = 0; b < a.blocks; ++b) {
    std::uint8_t flags = a.flags;
    if (b == 0) flags |= a.flags_start;
    if (b + 1 == a.blocks) flags |= a.flags_end;
    Vec<N> m[16];
    load_message<N>(in, b, m);
    Vec<N> v[16] = {h[0],
                    h[1],
                    h[2],
                    h[3],
                    h[4],
                    h[5],
                    h[6],
                    h[7],
                    splat<N>(kIv[0]),
                    splat<N>(kIv[1]),
                    splat<N>(kIv[2]),
                    splat<N>(kIv[3]),
                    lo,
                    hi,
                    block_len,
                    splat<N>(flags)};
    // Unrolled, so every round's message order is known when compiling.
#pragma GCC unroll 7
    for (int r = 0; r < 7; ++r) round_of<N>(v, m, r);
    for (int i = 0; i < 8; ++i) h[i] = v[i] ^ v[i + 8];
  }
  for (int lane = 0; lane < N; ++lane) {
    for (int w = 0; w < 8; ++w) store32(out + lane * 32 + w * 4, h[w][lane]);
  }
}

// Whole groups of N lanes go through the vector unit, then groups of 8 and 4 where the
// unit is wider, then the last inputs one at a time.
template <int N>
static void hash_many_lanes(const ManyArgs& a) {
  std::size_t i = 0;
  auto groups_of = [&a, &i]<int W>() {
    for (; i + W <= a.count; i += W) {
      hash_n<W>(a, a.inputs + i, a.counter + (a.step_counter ? i : 0), a.out + i * 32);
    }
  };
  groups_of.template operator()<N>();
  if constexpr (N > 8) groups_of.template operator()<8>();
  if constexpr (N > 4) groups_of.template operator()<4>();
  if (i == a.count) return;
  ManyArgs rest = a;
  rest.inputs += i;
  rest.count -= i;
  if (a.step_counter) rest.counter += i;
  rest.out += i * 32;
  hash_many_portable(rest);
}

#undef ZELTO_LANES_INLINE

}  // namespace zelto_base::blake3::detail
