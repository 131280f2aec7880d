/*
 * Tests, maps and rebuilds UTF-8 text for the renamer. Character properties and upper-casing come
 * from ICU, while the ASCII helpers change single bytes and leave those of longer characters as
 * they are. Counting and white-space collapsing walk the text through next_char, which moves the
 * index past the character it returns.
 */
#include "text.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace zelto_rename::text {

bool is_white(char32_t c) {
  return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

bool is_alphabetic(char32_t c) {
  return u_isUAlphabetic(static_cast<UChar32>(c)) != 0;
}

std::string upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  // The root locale: no Turkish or Lithuanian special casing.
  icu::CaseMap::utf8ToUpper("", 0, icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())),
                            sink, nullptr, status);
  // On an ICU failure the caller gets the text unchanged, not a half-mapped result.
  if (U_FAILURE(status)) return std::string(s);
  return out;
}

void append(std::string& out, char32_t c) {
  std::uint8_t buf[U8_MAX_LENGTH];
  std::int32_t len = 0;
  UBool error = false;
  U8_APPEND(buf, len, U8_MAX_LENGTH, static_cast<UChar32>(c), error);
  if (error) {
    // A surrogate such as U+D800, or a value above U+10FFFF, cannot be encoded. U+FFFD can, so
    // this call goes one level deep.
    append(out, U'\uFFFD');
    return;
  }
  out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(len));
}

std::string utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append(out, c);
  return out;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

bool ascii_iends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && ascii_iequal(s.substr(s.size() - tail.size()), tail);
}

std::size_t count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) next_char(s, i);
  return n;
}

std::string collapse_white(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool pending_space = false;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t start = i;
    const char32_t c = next_char(s, i);
    if (is_white(c)) {
      // White space before the first visible character is forgotten, and a pending space is
      // written just ahead of the next one, so none trails: "  a \t b " gives "a b".
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    out.append(s.substr(start, i - start));
  }
  return out;
}

}  // namespace zelto_rename::text
