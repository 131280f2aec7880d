/*
 * Unicode-aware text helpers over UTF-8 views, with no state kept between calls. The decoding
 * functions step through the bytes with ICU's U8_NEXT or U8_PREV, which give a negative code point
 * for an ill-formed sequence but still move past it. Each caller decides what that means: trimming
 * stops there, counting takes it as one character, quoting prints its bytes in hex, and next_char
 * reports U+FFFD. ICU offsets are 32-bit, so those functions count on sizes that fit in
 * std::int32_t.
 */
#include "zelto_base/text.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace zelto_base::text {

// The result is a view into the caller's bytes, so it is valid only as long as they are.
std::string_view trim_white_space(std::string_view text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c = 0;
    U8_NEXT(s, next, length, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    start = next;
  }
  std::int32_t end = length;
  // Text of white space alone has start at length by now, so this loop does not run and the result
  // is empty.
  while (end > start) {
    std::int32_t prev = end;
    UChar32 c = 0;
    U8_PREV(s, start, prev, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = prev;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// Only A to Z fold. Other bytes must match exactly, so an accented capital differs from its small
// letter.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::size_t char_count(std::string_view text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::size_t count = 0;
  // U8_NEXT advances i, so the header only counts.
  for (std::int32_t i = 0; i < length; ++count) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
  }
  return count;
}

std::string debug_quoted(std::string_view bytes) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::string out = "\"";
  char buf[16];
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) {
      // An ill-formed sequence can span several bytes: a text ending in E2 82 prints as \xE2\x82.
      for (std::int32_t k = start; k < i; ++k) {
        std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(s[k]));
        out += buf;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        // This continues the for loop, not the switch, so an escaped character skips the printing
        // test below.
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\0':
        out += "\\0";
        continue;
      default:
        break;
    }
    if (!u_isprint(c) || u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) {
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
      out += buf;
    } else {
      out.append(
          bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  out += '"';
  return out;
}

// Needs at < text.size(), since U8_NEXT reads the first byte without a check. It leaves at on the
// next character.
char32_t next_char(std::string_view text, std::size_t& at) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  auto i = static_cast<std::int32_t>(at);
  UChar32 c = 0;
  U8_NEXT(s, i, length, c);
  at = static_cast<std::size_t>(i);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

std::string lower(std::string_view text) {
  // Names are mostly ASCII; those need no trip through UTF-16.
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    return ascii_lower(text);
  }
  // UTF-8 to UTF-16 (invalid bytes as U+FFFD), lower-cased, and back. Lower-casing can
  // lengthen a text, so each step asks for the size it needs first.
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t wide_len = 0;
  u_strFromUTF8WithSub(nullptr, 0, &wide_len, text.data(), static_cast<std::int32_t>(text.size()),
                       0xFFFD, nullptr, &status);
  // The measuring call ends in a buffer overflow status, and ICU functions do nothing when handed
  // a failure, so status is reset before each real call.
  status = U_ZERO_ERROR;
  std::vector<UChar> wide(static_cast<std::size_t>(wide_len) + 1);
  u_strFromUTF8WithSub(wide.data(), static_cast<std::int32_t>(wide.size()), &wide_len, text.data(),
                       static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &status);
  // On failure the caller gets the text back unchanged, not an empty string.
  if (U_FAILURE(status)) return std::string(text);

  status = U_ZERO_ERROR;
  std::int32_t low_len = u_strToLower(nullptr, 0, wide.data(), wide_len, "", &status);
  status = U_ZERO_ERROR;
  std::vector<UChar> low(static_cast<std::size_t>(low_len) + 1);
  u_strToLower(low.data(), static_cast<std::int32_t>(low.size()), wide.data(), wide_len, "",
               &status);
  if (U_FAILURE(status)) return std::string(text);

  status = U_ZERO_ERROR;
  std::int32_t out_len = 0;
  u_strToUTF8(nullptr, 0, &out_len, low.data(), low_len, &status);
  status = U_ZERO_ERROR;
  std::string out(static_cast<std::size_t>(out_len), '\0');
  // Exactly the measured size: ICU then warns that it wrote no terminator, which is fine.
  u_strToUTF8(out.data(), out_len, &out_len, low.data(), low_len, &status);
  if (U_FAILURE(status)) return std::string(text);
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string replace_all(std::string text, std::string_view what, std::string_view with) {
  // An empty pattern matches at every position, so the loop below would never end.
  if (what.empty()) return text;
  // The search resumes after the inserted text, so a replacement containing the pattern is not
  // replaced again: "a" to "aa" turns "aba" into "aabaa".
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

bool is_white_space(char32_t c) {
  return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

// A run of white space only sets a flag, and the space is written when another character follows.
// So " a \n b " gives "a b", with nothing at either end. Ill-formed bytes are copied as they
// stand.
std::string collapse_white_space(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  bool gap = false;
  while (at < text.size()) {
    const std::size_t start = at;
    if (is_white_space(next_char(text, at))) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out.append(text.substr(start, at - start));
  }
  return out;
}

bool is_alphabetic(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}

bool is_alphanumeric(char32_t c) {
  if (is_alphabetic(c)) return true;
  const auto type = u_charType(static_cast<UChar32>(c));
  // Beyond decimal digits this takes in characters such as Roman numerals, superscripts and
  // fractions.
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string_view cut_bytes(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // Steps back over continuation bytes so that no character is split: a two-byte character after
  // "a", cut at 2, leaves just "a".
  std::size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

// The ellipsis adds three bytes to what is kept, so the result stays within max_bytes only if
// keep_bytes is at least three lower.
std::string shorten(std::string_view text, std::size_t max_bytes, std::size_t keep_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  std::string out(cut_bytes(text, keep_bytes));
  out += "\u2026";
  return out;
}

}  // namespace zelto_base::text
