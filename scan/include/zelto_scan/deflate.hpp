// Raw DEFLATE (RFC 1951, no zlib or gzip framing) for stored trees and the partial scan.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>

namespace zelto_scan::store {

// Inflating stops with DeflateError::too_large beyond this many output bytes. A stored tree of
// a whole disk at the scan's node depth is a few hundred MiB at most, while a hostile stream can
// expand about a thousandfold; 1 GiB keeps real trees and refuses bombs.
inline constexpr std::size_t kInflateLimit = std::size_t{1} << 30;

// Errors of inflate. Each compares equal to std::errc::invalid_argument (invalid data).
enum class DeflateError {
  corrupt = 1,     // "corrupt deflate stream" (also: bytes after the end of the stream)
  incomplete = 2,  // "incomplete deflate stream"
  too_large = 3,   // "deflate stream too large"
};
const std::error_category& deflate_category();
std::error_code make_error_code(DeflateError e);

// One raw stream at compression level 1 over the whole input, finished.
std::expected<std::string, std::error_code> deflate(std::string_view bytes);

// Reads one raw stream to its end; the stream must fill the input exactly and expand to at
// most `limit` bytes.
std::expected<std::string, std::error_code> inflate(std::string_view bytes,
                                                    std::size_t limit = kInflateLimit);

}  // namespace zelto_scan::store

template <>
struct std::is_error_code_enum<zelto_scan::store::DeflateError> : std::true_type {};
