/*
 * Makes text fit to be a file name on Windows too. Characters such names may not hold are replaced
 * or dropped, trailing dots and spaces are cut, and a device name gets a leading underscore. A
 * rendered path is first split at "/", and each piece goes through these steps alone.
 */
#include "zelto_rename/sanitize.hpp"

#include "text.hpp"

#include <array>

namespace zelto_rename::sanitize {

// A "/" becomes "-", so a value cleaned before it is rendered cannot add a path component.
std::string clean_value(std::string_view value) {
  std::string mapped;
  mapped.reserve(value.size());
  std::size_t i = 0;
  while (i < value.size()) {
    const std::size_t start = i;
    const char32_t c = text::next_char(value, i);
    switch (c) {
      case '"':
        mapped += '\'';
        break;
      case '*':
      case '?':
        break;
      case '/':
      case '\\':
      case '|':
        mapped += '-';
        break;
      case ':': {
        // The peek moves a copy of the index, so the white space is still handled next: "Notes:
        // May" gives "Notes - May", and "10:30" gives "10-30".
        std::size_t after = i;
        const bool white_follows =
            i < value.size() && text::is_white(text::next_char(value, after));
        mapped += white_follows ? " -" : "-";
        break;
      }
      case '<':
        mapped += '(';
        break;
      case '>':
        mapped += ')';
        break;
      default:
        if (c < 32 || (c >= 127 && c <= 159)) {
          mapped += ' ';
        } else {
          mapped.append(value.substr(start, i - start));
        }
    }
  }
  return text::collapse_white(mapped);
}

// Only the part before the first dot counts, in any case: "nul.tar.gz" and "con .txt" are
// reserved, "COM10" is not.
bool is_reserved(std::string_view component) {
  std::string_view stem = component.substr(0, component.find('.'));
  // Trailing White_Space only; leading white space keeps the name from being a device.
  while (!stem.empty()) {
    std::size_t start = stem.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(stem[start]) & 0xC0) == 0x80) --start;
    std::size_t at = start;
    if (!text::is_white(text::next_char(stem, at))) break;
    stem = stem.substr(0, start);
  }
  if (stem.empty()) return false;
  std::string up(stem);
  for (char& c : up) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  constexpr std::array<std::string_view, 6> kNames = {"CON", "PRN",    "AUX",
                                                      "NUL", "CONIN$", "CONOUT$"};
  for (auto name : kNames) {
    if (up == name) return true;
  }
  return up.size() == 4 && (up.starts_with("COM") || up.starts_with("LPT")) && up[3] >= '1' &&
         up[3] <= '9';
}

std::string sanitize_component(std::string_view component) {
  std::string out = clean_value(component);
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  if (is_reserved(out)) out.insert(out.begin(), '_');
  return out;
}

std::vector<std::string> split_components(std::string_view rendered) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const auto slash = rendered.find('/', from);
    // For the last piece `slash` is npos, and substr clamps the huge length to what remains.
    // "a//b/" gives "a" and "b", as empty pieces are skipped.
    auto piece = sanitize_component(rendered.substr(from, slash - from));
    if (!piece.empty()) out.push_back(std::move(piece));
    if (slash == std::string_view::npos) break;
    from = slash + 1;
  }
  return out;
}

}  // namespace zelto_rename::sanitize
