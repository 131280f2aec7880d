// Small text helpers that know Unicode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelto_base::text {

// The text with Unicode White_Space trimmed from both ends.
std::string_view trim_white_space(std::string_view text);

// True when nothing but Unicode White_Space is left after trimming.
inline bool blank(std::string_view text) {
  return trim_white_space(text).empty();
}

// Full Unicode lower-casing by the root locale (no Turkish or Lithuanian rules, final sigma
// by context); invalid UTF-8 comes out as U+FFFD.
std::string lower(std::string_view text);

// Equal but for the letter case of ASCII letters; other bytes compare exactly.
bool ascii_iequal(std::string_view a, std::string_view b);

// Unicode scalar values in UTF-8 text (each invalid byte counts as one).
std::size_t char_count(std::string_view text);

}  // namespace zelto_base::text
