/*
 * Checks whether path bytes are well-formed UTF-8, converts them to text either strictly or with
 * replacement marks, and compares paths by their text. Only trailing slashes are ignored in those
 * comparisons; inner "//" or "." still count.
 */
#include "zelto_base/path_text.hpp"

#include <cstdint>

namespace zelto_base::path_text {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is malformed.
std::size_t sequence_length(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  std::size_t len = 0;
  std::uint32_t min = 0;
  std::uint32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    min = 0x80;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    min = 0x800;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    min = 0x10000;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses overlong forms, values above the Unicode range and surrogates. The bytes C0 80 decode
  // to 0, below the two-byte minimum of 0x80, and so fail.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto n = sequence_length(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto n = sequence_length(bytes, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte only, so a valid sequence right after is not lost. A cut-off E2 82
      // yields two marks.
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::optional<std::string> exact(std::string_view bytes) {
  if (!is_utf8(bytes)) return std::nullopt;
  return std::string(bytes);
}

std::string key(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

bool under(std::string_view path, std::string_view base) {
  const std::string p = key(path);
  const std::string b = key(base);
  if (p == b) return true;
  // Root is the one key that ends in a slash, so the separator test below would wrongly refuse
  // "/a".
  if (b == "/") return p.starts_with('/');
  // The separator test keeps "/ab" from counting as under "/a".
  return p.size() > b.size() && p.starts_with(b) && p[b.size()] == '/';
}

}  // namespace zelto_base::path_text
