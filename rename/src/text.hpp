// Unicode helpers the renamer shares: the classifier's case mapping and trimming, plus
// encoding, counting and White_Space tests of single characters.
#pragma once

#include <zelto_affinity/text.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace zelto_rename::text {

using zelto_affinity::text::chars;
using zelto_affinity::text::is_alphanumeric;
using zelto_affinity::text::lower;
using zelto_affinity::text::next_char;
using zelto_affinity::text::trim;

// Unicode White_Space.
bool is_white(char32_t c);

// Unicode Alphabetic.
bool is_alphabetic(char32_t c);

// Full Unicode upper-case mapping of UTF-8 text (one character may become several).
std::string upper(std::string_view s);

void append(std::string& out, char32_t c);
std::string utf8(std::u32string_view s);

// The number of characters (scalar values; an ill-formed byte counts as one).
std::size_t count(std::string_view s);

// `s` with every run of White_Space turned into one space, none at either end.
std::string collapse_white(std::string_view s);

inline bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
inline bool is_ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// ASCII case folding only ("A"-"Z"), for extensions, codes and keywords.
std::string ascii_lower(std::string_view s);
bool ascii_iequal(std::string_view a, std::string_view b);
bool ascii_iends_with(std::string_view s, std::string_view tail);

// Only "A"-"Z" and "0"-"9", `least` to `most` of them.
inline bool ascii_code(std::string_view s, std::size_t least, std::size_t most) {
  if (s.size() < least || s.size() > most) return false;
  for (char c : s) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

inline bool all_ascii_digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace zelto_rename::text
