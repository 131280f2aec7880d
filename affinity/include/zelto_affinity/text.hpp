// Case folding and trimming for classification: full Unicode lower-case mapping (one
// character may become several) and trimming of Unicode White_Space, never ASCII-only.
#pragma once

#include <string>
#include <string_view>

namespace zelto_affinity::text {

// Full Unicode lower-case mapping of UTF-8 text; ill-formed bytes pass through.
std::string lower(std::string_view s);

// `s` without Unicode White_Space characters at either end.
std::string_view trim(std::string_view s);

// The Unicode characters of UTF-8 text; an ill-formed sequence becomes U+FFFD.
std::u32string chars(std::string_view s);

// Unicode Alphabetic or Numeric (general categories Nd, Nl, No).
bool is_alphanumeric(char32_t c);

// Reads one character of `s` at `i` and advances `i`; ill-formed bytes give U+FFFD.
char32_t next_char(std::string_view s, std::size_t& i);

}  // namespace zelto_affinity::text
