// Paths are raw bytes inside the program; these helpers turn them into JSON text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelto_base::path_text {

// True when `bytes` is well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool is_utf8(std::string_view bytes);

// The text of a path for display and JSON: invalid bytes become U+FFFD.
std::string lossy(std::string_view bytes);

// The text of a path when it must round-trip exactly; none when it is not UTF-8.
std::optional<std::string> exact(std::string_view bytes);

// A path's key: its text with trailing separators removed ("/" stays "/").
std::string key(std::string_view path);

// True when `path` is `base` or lies below it, compared on whole segments.
bool under(std::string_view path, std::string_view base);

}  // namespace zelto_base::path_text
