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

// Equal but for the letter case of ASCII letters; other bytes compare exactly.
bool ascii_iequal(std::string_view a, std::string_view b);

// Unicode scalar values in UTF-8 text (each invalid byte counts as one).
std::size_t char_count(std::string_view text);

// The text in double quotation marks with backslash escapes, as error texts that name a
// value show it: \" \\ \n \r \t \0; other characters that do not print, and marks that
// extend the one before, as \u{hex}; each byte of a sequence that is not UTF-8 as \xHH.
std::string debug_quoted(std::string_view bytes);
// The code point at `at`, which moves past it; an invalid byte reads as U+FFFD and counts
// as one. `at` must lie inside the text.
char32_t next_char(std::string_view text, std::size_t& at);

// Full Unicode lower-casing without language rules ("İ" becomes "i̇", "ẞ" becomes "ß");
// invalid bytes become U+FFFD.
std::string lower(std::string_view text);

// ASCII letters lower-cased, every other byte kept.
std::string ascii_lower(std::string_view text);

// Every occurrence of `what` replaced by `with`, left to right; an empty `what` changes
// nothing.
std::string replace_all(std::string text, std::string_view what, std::string_view with);

// The longest start of the text of at most `max_bytes` bytes that does not end inside a
// UTF-8 sequence.
std::string_view cut_bytes(std::string_view text, std::size_t max_bytes);

// The text when it has at most `max_bytes` bytes; else its start of at most `keep_bytes`
// bytes (cut as cut_bytes does) followed by "…".
std::string shorten(std::string_view text, std::size_t max_bytes, std::size_t keep_bytes);

// The Unicode White_Space property.
bool is_white_space(char32_t c);

// The non-empty pieces between runs of White_Space, joined by one space each.
std::string collapse_white_space(std::string_view text);

// The Unicode Alphabetic property (letters of every script, Hangul, kana, CJK).
bool is_alphabetic(char32_t c);
// Alphabetic, or a number of any kind (decimal digits, letter and other numbers).
bool is_alphanumeric(char32_t c);

}  // namespace zelto_base::text
