/*
 * Computes BLAKE3 digests incrementally, with the widest vector backend the processor offers.
 * Input is cut into chunks, chunks become chaining values, and pairs of those become parents up to
 * a single root. Hasher keeps the unfinished chunk and a stack of chaining values for finished
 * subtrees; update feeds both, and finalize folds them together without changing them. The root is
 * compressed with its own flag, so a node that might still be the root is held back as an Output
 * or as two unmerged children until more input arrives. Large inputs go through recursive subtree
 * functions that fill the vector lanes.
 */
#include "zelto_base/blake3.hpp"

#include "internal.hpp"

#include <algorithm>
#include <bit>

namespace zelto_base::blake3 {

using namespace detail;

namespace detail {

namespace {

inline std::uint32_t rotr(std::uint32_t x, int n) {
  return std::rotr(x, n);
}

// Mixes two message words into four state words; a to d are indexes into `v`. The order of steps
// and the rotation counts are part of the algorithm.
inline void g(std::uint32_t* v, int a, int b, int c, int d, std::uint32_t x, std::uint32_t y) {
  v[a] = v[a] + v[b] + x;
  v[d] = rotr(v[d] ^ v[a], 16);
  v[c] = v[c] + v[d];
  v[b] = rotr(v[b] ^ v[c], 12);
  v[a] = v[a] + v[b] + y;
  v[d] = rotr(v[d] ^ v[a], 8);
  v[c] = v[c] + v[d];
  v[b] = rotr(v[b] ^ v[c], 7);
}

}  // namespace

// The state is the chaining value, four IV words, the counter in two halves, the block length and
// the flags. The first eight output words are the next chaining value; all sixteen serve as root
// output.
void compress(const std::uint32_t cv[8], const std::uint8_t block[64], std::uint8_t block_len,
              std::uint64_t counter, std::uint8_t flags, std::uint32_t out[16]) {
  std::uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = load32(block + 4 * i);
  std::uint32_t v[16] = {cv[0],
                         cv[1],
                         cv[2],
                         cv[3],
                         cv[4],
                         cv[5],
                         cv[6],
                         cv[7],
                         kIv[0],
                         kIv[1],
                         kIv[2],
                         kIv[3],
                         static_cast<std::uint32_t>(counter),
                         static_cast<std::uint32_t>(counter >> 32),
                         block_len,
                         flags};
  for (const auto& s : kSchedule) {
    // Seen as a 4 by 4 matrix, the state is mixed by columns in the first four calls and by
    // diagonals in the last four.
    g(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
    g(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
    g(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
    g(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
    g(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
    g(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
    g(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
    g(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
  }
  for (int i = 0; i < 8; ++i) {
    out[i] = v[i] ^ v[i + 8];
    out[i + 8] = v[i + 8] ^ cv[i];
  }
}

ChunkState::ChunkState() : cv(kIv) {}

// The last block needs the chunk-end flag, so a full buffer waits: after 64 bytes nothing has been
// compressed, and the 65th byte triggers the first compression.
void ChunkState::update(const std::uint8_t* in, std::size_t n) {
  while (n > 0) {
    if (buf_len == kBlockLen) {  // a full block goes only once more input follows it
      std::uint32_t state[16];
      compress(cv.data(), buf.data(), kBlockLen, counter, blocks_done == 0 ? kChunkStart : 0,
               state);
      std::copy_n(state, 8, cv.begin());
      ++blocks_done;
      buf_len = 0;
      // A short last block must be padded with zeros, so old bytes may not stay behind.
      buf.fill(0);
    }
    const std::size_t take = std::min(kBlockLen - buf_len, n);
    std::copy_n(in, take, buf.data() + buf_len);
    buf_len += take;
    in += take;
    n -= take;
  }
}

void hash_many_portable(const ManyArgs& a) {
  for (std::size_t i = 0; i < a.count; ++i) {
    std::uint32_t cv[8];
    std::copy_n(a.key, 8, cv);
    // Chunks are numbered by position in the input, while parents all share one counter.
    const std::uint64_t counter = a.counter + (a.step_counter ? i : 0);
    for (std::size_t b = 0; b < a.blocks; ++b) {
      std::uint8_t flags = a.flags;
      if (b == 0) flags |= a.flags_start;
      // An input of one block gets both the start and the end flags.
      if (b + 1 == a.blocks) flags |= a.flags_end;
      std::uint32_t state[16];
      compress(cv, a.inputs[i] + b * kBlockLen, kBlockLen, counter, flags, state);
      std::copy_n(state, 8, cv);
    }
    for (int w = 0; w < 8; ++w) store32(a.out + i * kOutLen + w * 4, cv[w]);
  }
}

}  // namespace detail

namespace {

struct Impl {
  HashMany many;
  std::size_t degree;  // inputs the backend hashes at once
};

// The degree must match the lane count of the chosen function and stay within kMaxDegree, which
// sizes the arrays below.
Impl impl_of(Backend b) {
  switch (b) {
    case Backend::avx512:
      return {hash_many_avx512, 16};
    case Backend::avx2:
      return {hash_many_avx2, 8};
    case Backend::sse41:
      return {hash_many_sse41, 4};
    case Backend::portable:
      break;
  }
  return {hash_many_portable, 1};
}

// A node before it becomes a chaining value or the root: the compression's inputs.
struct Output {
  std::array<std::uint32_t, 8> cv;
  std::array<std::uint8_t, kBlockLen> block;
  std::uint8_t block_len;
  std::uint64_t counter;
  std::uint8_t flags;

  void chaining_value(std::uint8_t* out) const {
    std::uint32_t state[16];
    compress(cv.data(), block.data(), block_len, counter, flags, state);
    for (int w = 0; w < 8; ++w) store32(out + w * 4, state[w]);
  }

  // Output of any length comes from compressing the same root block again under a rising counter.
  // For 100 bytes, counter 0 supplies 64 and counter 1 the other 36. The node's own counter is not
  // used here.
  void root_bytes(std::span<std::uint8_t> out) const {
    std::uint64_t block_counter = 0;
    std::size_t done = 0;
    while (done < out.size()) {
      std::uint32_t state[16];
      compress(cv.data(), block.data(), block_len, block_counter, flags | kRoot, state);
      std::uint8_t bytes[64];
      for (int w = 0; w < 16; ++w) store32(bytes + w * 4, state[w]);
      const std::size_t take = std::min<std::size_t>(64, out.size() - done);
      std::copy_n(bytes, take, out.data() + done);
      done += take;
      ++block_counter;
    }
  }
};

// `children` holds two adjacent 32-byte chaining values, left one first, which fill exactly one
// block.
Output parent_output(const std::uint8_t* children) {
  Output o{};
  std::copy(kIv.begin(), kIv.end(), o.cv.begin());
  std::copy_n(children, kBlockLen, o.block.begin());
  o.block_len = kBlockLen;
  o.counter = 0;
  o.flags = kParent;
  return o;
}

// Works on a copy, so the chunk can take more input afterwards. A chunk that never compressed a
// block still needs its start flag here.
Output output_of(const ChunkState& c) {
  Output o{};
  o.cv = c.cv;
  o.block = c.buf;
  o.block_len = static_cast<std::uint8_t>(c.buf_len);
  o.counter = c.counter;
  o.flags = (c.blocks_done == 0 ? kChunkStart : 0) | kChunkEnd;
  return o;
}

std::size_t round_down_pow2(std::uint64_t x) {
  return static_cast<std::size_t>(std::bit_floor(x));
}

// Hashes whole chunks of `in` (plus a trailing partial one) into chaining values; at most
// `degree` inputs at once, so `in` holds at most degree chunks.
std::size_t compress_chunks(const Impl& impl, const std::uint8_t* in, std::size_t len,
                            std::uint64_t counter, std::uint8_t* out) {
  const std::uint8_t* inputs[kMaxDegree];
  std::size_t n = 0;
  std::size_t pos = 0;
  while (len - pos >= kChunkLen) {
    inputs[n++] = in + pos;
    pos += kChunkLen;
  }
  const std::uint32_t* key = kIv.data();
  impl.many(ManyArgs{inputs, n, kChunkLen / kBlockLen, key, counter, true, 0, kChunkStart,
                     kChunkEnd, out});
  // The partial chunk follows the whole ones in number and output. With 2500 bytes, two chunks go
  // to the backend, the last 452 bytes use counter + 2, and 3 is returned.
  if (len > pos) {
    ChunkState c;
    c.counter = counter + n;
    c.update(in + pos, len - pos);
    output_of(c).chaining_value(out + n * kOutLen);
    return n + 1;
  }
  return n;
}

// Pairs of chaining values into parents; an odd last one is passed through.
std::size_t compress_parents(const Impl& impl, const std::uint8_t* cvs, std::size_t n,
                             std::uint8_t* out) {
  const std::uint8_t* inputs[kMaxDegree];
  std::size_t pairs = 0;
  while (n - 2 * pairs >= 2) {
    inputs[pairs] = cvs + 2 * pairs * kOutLen;
    ++pairs;
  }
  impl.many(ManyArgs{inputs, pairs, 1, kIv.data(), 0, false, kParent, 0, 0, out});
  // The unpaired value moves up a level unchanged; with five inputs the result is two parents and
  // that value, so 3.
  if (n > 2 * pairs) {
    std::copy_n(cvs + 2 * pairs * kOutLen, kOutLen, out + pairs * kOutLen);
    return pairs + 1;
  }
  return pairs;
}

// The largest power of two number of chunks that leaves at least one byte on the right.
std::size_t left_len(std::size_t len) {
  // Needs more than one chunk of input, otherwise the result is zero. 4096 bytes split into 2048
  // and 2048, but 4097 into 4096 and 1.
  return round_down_pow2((len - 1) / kChunkLen) * kChunkLen;
}

// A subtree of more than one chunk into at most `degree` (and at least two) chaining
// values, both halves going through the vector unit.
std::size_t compress_subtree_wide(const Impl& impl, const std::uint8_t* in, std::size_t len,
                                  std::uint64_t counter, std::uint8_t* out) {
  if (len <= impl.degree * kChunkLen) return compress_chunks(impl, in, len, counter, out);
  const std::size_t left = left_len(len);
  const std::size_t right = len - left;
  const std::uint64_t right_counter = counter + left / kChunkLen;
  std::size_t degree = impl.degree;
  if (left > kChunkLen && degree == 1) degree = 2;  // keep two outputs at the top
  std::uint8_t cvs[2 * kMaxDegree * kOutLen];
  // The left half is a full power of two of chunks, so it fills all `degree` slots and the right
  // half's values follow without a gap.
  const std::size_t left_n = compress_subtree_wide(impl, in, left, counter, cvs);
  const std::size_t right_n =
      compress_subtree_wide(impl, in + left, right, right_counter, cvs + degree * kOutLen);
  // A left half of one chunk means the right half is no longer than that and also gave one value.
  // Joining them would leave the caller a single value instead of two.
  if (left_n == 1) {  // degree 1: return the two halves as they are
    std::copy_n(cvs, 2 * kOutLen, out);
    return 2;
  }
  return compress_parents(impl, cvs, left_n + right_n, out);
}

// The two chaining values under the subtree's root.
void compress_subtree_to_pair(const Impl& impl, const std::uint8_t* in, std::size_t len,
                              std::uint64_t counter, std::uint8_t* out) {
  // The input must be longer than one chunk, since two values are copied out at the end.
  std::uint8_t cvs[2 * kMaxDegree * kOutLen];
  std::size_t n = compress_subtree_wide(impl, in, len, counter, cvs);
  std::uint8_t next[kMaxDegree * kOutLen];
  // Each pass roughly halves the count, for example 16, 8, 4, 2. It stops at two because their
  // parent may be the root.
  while (n > 2) {
    n = compress_parents(impl, cvs, n, next);
    std::copy_n(next, n * kOutLen, cvs);
  }
  std::copy_n(cvs, 2 * kOutLen, out);
}

}  // namespace

Backend best_backend() {
  // The static local is initialised once, even with several threads calling, so the processor is
  // probed a single time.
  static const Backend best = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) {
      return Backend::avx512;
    }
    if (__builtin_cpu_supports("avx2")) return Backend::avx2;
    if (__builtin_cpu_supports("sse4.1")) return Backend::sse41;
    return Backend::portable;
  }();
  return best;
}

bool supported(Backend b) {
  // Relies on the Backend values rising with the capability needed, so that the best one implies
  // those below it.
  return static_cast<int>(b) <= static_cast<int>(best_backend());
}

std::string_view backend_name(Backend b) {
  switch (b) {
    case Backend::avx512:
      return "avx512";
    case Backend::avx2:
      return "avx2";
    case Backend::sse41:
      return "sse41";
    case Backend::portable:
      break;
  }
  return "portable";
}

Hasher::Hasher() : Hasher(best_backend()) {}

// A backend the processor cannot run is replaced by the best one, so no unsupported instructions
// are reached.
Hasher::Hasher(Backend b) : backend_(supported(b) ? b : best_backend()) {}

void Hasher::update(std::string_view bytes) {
  update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Merges finished pairs lazily: only once more input shows they are not under the root.
void Hasher::merge_stack(std::uint64_t total_chunks) {
  // Each set bit of the chunk count stands for one complete subtree. Six chunks, binary 110, keep
  // two entries: one of four chunks and one of two.
  const auto keep = static_cast<std::size_t>(std::popcount(total_chunks));
  while (stack_len_ > keep) {
    std::uint8_t* pair = stack_.data() + (stack_len_ - 2) * kOutLen;
    // Writing over the pair is fine, as parent_output has already copied both children.
    parent_output(pair).chaining_value(pair);
    --stack_len_;
  }
}

// `chunk_counter` is the number of chunks before this value. Merging happens before the push, so
// the new value stays separate until something follows it.
void Hasher::push_cv(const std::uint8_t* cv, std::uint64_t chunk_counter) {
  merge_stack(chunk_counter);
  std::copy_n(cv, kOutLen, stack_.data() + stack_len_ * kOutLen);
  ++stack_len_;
}

void Hasher::update(std::span<const std::uint8_t> bytes) {
  const Impl impl = impl_of(backend_);
  const std::uint8_t* in = bytes.data();
  std::size_t len = bytes.size();
  if (len == 0) return;
  if (chunk_.len() > 0) {
    const std::size_t take = std::min(kChunkLen - chunk_.len(), len);
    chunk_.update(in, take);
    in += take;
    len -= take;
    // A chunk that is exactly full stays in chunk_, because it is the root if no more input comes.
    if (len == 0) return;
    // More input follows, so this chunk is not the root.
    std::uint8_t cv[kOutLen];
    output_of(chunk_).chaining_value(cv);
    push_cv(cv, chunk_.counter);
    const std::uint64_t next = chunk_.counter + 1;
    chunk_ = ChunkState();
    chunk_.counter = next;
  }
  // Whole subtrees while more than a chunk remains: a power of two of chunks that also
  // divides the chunks hashed so far, so the tree stays left-balanced.
  while (len > kChunkLen) {
    // With three chunks done and 8192 bytes left, the size is halved from 8192 down to 1024, since
    // only a single chunk can complete the current group. It never falls below one chunk, as
    // so_far is a multiple of kChunkLen.
    std::uint64_t subtree = round_down_pow2(len);
    const std::uint64_t so_far = chunk_.counter * kChunkLen;
    while (((subtree - 1) & so_far) != 0) subtree /= 2;
    const std::uint64_t chunks = subtree / kChunkLen;
    if (subtree <= kChunkLen) {
      ChunkState one;
      one.counter = chunk_.counter;
      one.update(in, subtree);
      std::uint8_t cv[kOutLen];
      output_of(one).chaining_value(cv);
      push_cv(cv, one.counter);
    } else {
      std::uint8_t pair[2 * kOutLen];
      compress_subtree_to_pair(impl, in, subtree, chunk_.counter, pair);
      // The halves are pushed apart because their parent is the root if the input ends here. Four
      // chunks at counter 0 are pushed with counters 0 and 2, and neither push merges them.
      push_cv(pair, chunk_.counter);
      push_cv(pair + kOutLen, chunk_.counter + chunks / 2);
    }
    chunk_.counter += chunks;
    in += subtree;
    len -= subtree;
  }
  if (len > 0) {
    chunk_.update(in, len);
    // Bytes in the new chunk prove that the finished pairs are not the root, so the merges that
    // were put off can be done now.
    merge_stack(chunk_.counter);
  }
}

void Hasher::finalize(std::span<std::uint8_t> out) const {
  // An empty stack means the input fitted in one chunk, so that chunk is the root. Empty input
  // also ends here, as a block of length zero.
  if (stack_len_ == 0) {
    output_of(chunk_).root_bytes(out);
    return;
  }
  // Roll the stack up into the root, from the newest subtree to the oldest.
  Output o{};
  std::size_t left;
  if (chunk_.len() > 0) {
    left = stack_len_;
    o = output_of(chunk_);
  } else {
    left = stack_len_ - 2;  // the input ended on a subtree: its two halves are on top
    o = parent_output(stack_.data() + left * kOutLen);
  }
  // Older subtrees lie further left in the input, so the stack entry becomes the left child and
  // the node built so far the right one. The last parent stays an Output, as root_bytes must
  // compress it with the root flag.
  while (left > 0) {
    --left;
    std::uint8_t block[kBlockLen];
    std::copy_n(stack_.data() + left * kOutLen, kOutLen, block);
    o.chaining_value(block + kOutLen);
    o = parent_output(block);
  }
  o.root_bytes(out);
}

void Hasher::push_subtree(const Digest& cv, std::uint64_t chunks) {
  // The current chunk must be empty, and `chunks` a power of two that divides the chunks already
  // counted, or the tree takes the wrong shape. The value was made without the root flag, so it
  // cannot be the whole input: another subtree or more bytes must follow before finalize.
  push_cv(cv.data(), chunk_.counter);
  chunk_.counter += chunks;
}

// `counter` is the index of the first chunk in the whole input. No Hasher state is used, so
// separate parts can be hashed on different threads and joined in order through push_subtree.
Digest Hasher::subtree_cv(std::span<const std::uint8_t> bytes, std::uint64_t counter, Backend b) {
  Digest out{};
  if (bytes.size() <= kChunkLen) {
    ChunkState one;
    one.counter = counter;
    one.update(bytes.data(), bytes.size());
    output_of(one).chaining_value(out.data());
    return out;
  }
  std::uint8_t pair[2 * kOutLen];
  compress_subtree_to_pair(impl_of(supported(b) ? b : best_backend()), bytes.data(), bytes.size(),
                           counter, pair);
  parent_output(pair).chaining_value(out.data());
  return out;
}

Digest Hasher::finalize() const {
  Digest d{};
  finalize(d);
  return d;
}

Digest hash(std::span<const std::uint8_t> bytes) {
  Hasher h;
  h.update(bytes);
  return h.finalize();
}

Digest hash(std::string_view bytes) {
  Hasher h;
  h.update(bytes);
  return h.finalize();
}

std::string hex(std::span<const std::uint8_t> digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(digest.size() * 2);
  for (const std::uint8_t b : digest) {
    // The high half of the byte comes first, so 0x0a becomes "0a".
    s.push_back(kDigits[b >> 4]);
    s.push_back(kDigits[b & 15]);
  }
  return s;
}

}  // namespace zelto_base::blake3
