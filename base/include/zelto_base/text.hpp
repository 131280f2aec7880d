// Small text helpers that know Unicode.
#pragma once

#include <cstddef>
#include <string_view>

namespace zelto_base::text {

// The text with Unicode White_Space trimmed from both ends.
std::string_view trim_white_space(std::string_view text);

// True when nothing but Unicode White_Space is left after trimming.
inline bool blank(std::string_view text) {
  return trim_white_space(text).empty();
}

// Unicode scalar values in UTF-8 text (each invalid byte counts as one).
std::size_t char_count(std::string_view text);

}  // namespace zelto_base::text
