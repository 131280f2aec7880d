/*
 * Turns version texts into lists of numbers and compares them part by part.
 */
#include "zelto_desktop_lib/update/version.hpp"

#include <zelto_base/text.hpp>

#include <limits>

namespace zelto_desktop_lib::update {

std::string_view current_version() {
  return ZELTO_VERSION;
}

// Reading stops at the first piece that is empty, not a number or too large, keeping the parts
// before it: `v1.2.3-beta` gives 1, 2, 3, and a text without a leading number gives an empty list.
std::vector<std::uint64_t> version_parts(std::string_view text) {
  text = zelto_base::text::trim_white_space(text);
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  std::vector<std::uint64_t> parts;
  std::size_t at = 0;
  while (true) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '.' && text[end] != '-' && text[end] != '+') ++end;
    const std::string_view piece = text.substr(at, end - at);
    if (piece.empty()) break;
    std::uint64_t value = 0;
    for (const char c : piece) {
      if (c < '0' || c > '9') return parts;
      const auto digit = static_cast<std::uint64_t>(c - '0');
      // Tested before multiplying, because the product itself could wrap.
      if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return parts;
      value = value * 10 + digit;
    }
    parts.push_back(value);
    if (end == text.size()) break;
    at = end + 1;
  }
  return parts;
}

bool newer(std::string_view candidate, std::string_view current) {
  const auto a = version_parts(candidate);
  const auto b = version_parts(current);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  // With equal common parts the longer list wins: 1.2.1 is newer than 1.2.
  return a.size() > b.size();
}

}  // namespace zelto_desktop_lib::update
