/*
 * Packs a byte string into a raw deflate stream and unpacks one, both wholly in memory. Each
 * direction runs one loop: feed() hands zlib input, set_output() points it at the unused tail of a
 * growing string, and produced_of() reads back how far it wrote. Unpacking also enforces a
 * caller's size limit and reports bad streams through an error category of its own, while zlib's
 * other failures become generic errors.
 */
#include "zelto_scan/deflate.hpp"

#include <zlib.h>

#include <algorithm>

namespace zelto_scan::store {
namespace {

// zlib counts in 32-bit units; larger buffers go through in slices.
constexpr std::size_t kSlice = std::size_t{1} << 30;
// Negative window bits select raw deflate with a 32 KiB window: no header and no checksum, so
// damage that still decodes goes unnoticed here.
constexpr int kRawWindowBits = -15;

class DeflateCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "deflate"; }
  std::string message(int ev) const override {
    switch (static_cast<DeflateError>(ev)) {
      case DeflateError::corrupt:
        return "corrupt deflate stream";
      case DeflateError::incomplete:
        return "incomplete deflate stream";
      case DeflateError::too_large:
        return "deflate stream too large";
    }
    return "deflate error";
  }
  // Lets a caller test for std::errc::invalid_argument and match every DeflateError.
  std::error_condition default_error_condition(int) const noexcept override {
    return std::errc::invalid_argument;
  }
};

std::error_code zlib_failure(int rc) {
  if (rc == Z_MEM_ERROR) return std::make_error_code(std::errc::not_enough_memory);
  return std::make_error_code(std::errc::io_error);
}

// Frees the stream whichever way the call ends.
struct DeflateStream {
  z_stream zs{};
  bool open = false;
  ~DeflateStream() {
    if (open) deflateEnd(&zs);
  }
};
struct InflateStream {
  z_stream zs{};
  bool open = false;
  ~InflateStream() {
    if (open) inflateEnd(&zs);
  }
};

// Hands zlib the next slice of input once it has used up the last one.
void feed(z_stream& zs, std::string_view bytes, std::size_t& fed) {
  // `fed` counts bytes handed over, not consumed, so the input pointer may move only when avail_in
  // is zero.
  if (zs.avail_in != 0 || fed == bytes.size()) return;
  const std::size_t n = std::min(bytes.size() - fed, kSlice);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + fed));
  zs.avail_in = static_cast<uInt>(n);
  fed += n;
}

// Needed before every zlib call, since a resize may have moved the buffer.
void set_output(z_stream& zs, std::string& out, std::size_t produced) {
  zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
  zs.avail_out = static_cast<uInt>(std::min(out.size() - produced, kSlice));
}

std::size_t produced_of(const z_stream& zs, const std::string& out) {
  return static_cast<std::size_t>(reinterpret_cast<const char*>(zs.next_out) - out.data());
}

}  // namespace

// Categories compare by address, so all codes must share this one instance.
const std::error_category& deflate_category() {
  static const DeflateCategory category;
  return category;
}

std::error_code make_error_code(DeflateError e) {
  return {static_cast<int>(e), deflate_category()};
}

std::expected<std::string, std::error_code> deflate(std::string_view bytes) {
  DeflateStream s;
  const int init = deflateInit2(&s.zs, 1, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY);
  if (init != Z_OK) return std::unexpected(zlib_failure(init));
  s.open = true;

  std::string out;
  // The floor of 64 keeps the size above zero for empty input, so doubling can grow it.
  out.resize(std::max<std::size_t>(bytes.size() / 4, 64));
  std::size_t fed = 0;
  std::size_t produced = 0;
  for (;;) {
    feed(s.zs, bytes, fed);
    if (produced == out.size()) out.resize(out.size() * 2);
    set_output(s.zs, out, produced);
    // Once the last slice is handed over this stays Z_FINISH, as zlib requires until the stream
    // ends.
    const int flush = fed == bytes.size() ? Z_FINISH : Z_NO_FLUSH;
    const int rc = ::deflate(&s.zs, flush);
    produced = produced_of(s.zs, out);
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return std::unexpected(zlib_failure(rc));
  }
  out.resize(produced);
  return out;
}

std::expected<std::string, std::error_code> inflate(std::string_view bytes, std::size_t limit) {
  InflateStream s;
  const int init = inflateInit2(&s.zs, kRawWindowBits);
  if (init != Z_OK) return std::unexpected(zlib_failure(init));
  s.open = true;

  // One byte of room beyond the limit tells a stream that fits from one that would not.
  const std::size_t room = limit + 1;
  std::string out;
  out.resize(std::min(room, std::max<std::size_t>(bytes.size() * 4, 4096)));
  std::size_t fed = 0;
  std::size_t produced = 0;
  for (;;) {
    feed(s.zs, bytes, fed);
    if (produced == out.size()) {
      if (out.size() >= room) return std::unexpected(DeflateError::too_large);
      // With a limit of 10000 and a short input, the sizes run 4096, 8192, 10001.
      out.resize(std::min(room, out.size() * 2));
    }
    set_output(s.zs, out, produced);
    // Taken before the call, which may itself use up the input while output is still pending. Only
    // a call that starts with no input and makes no progress proves the stream is cut short.
    const bool input_spent = s.zs.avail_in == 0 && fed == bytes.size();
    const int rc = ::inflate(&s.zs, Z_NO_FLUSH);
    produced = produced_of(s.zs, out);
    if (produced > limit) return std::unexpected(DeflateError::too_large);
    if (rc == Z_STREAM_END) break;
    if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT) return std::unexpected(DeflateError::corrupt);
    if (rc == Z_BUF_ERROR && input_spent) return std::unexpected(DeflateError::incomplete);
    if (rc != Z_OK && rc != Z_BUF_ERROR) return std::unexpected(zlib_failure(rc));
  }
  // The stream is the whole input; anything after its end means the bytes are damaged.
  if (s.zs.avail_in != 0 || fed != bytes.size()) return std::unexpected(DeflateError::corrupt);
  out.resize(produced);
  return out;
}

}  // namespace zelto_scan::store
