/*
 * Compares paths by their parts instead of their characters, so doubled slashes, a trailing slash
 * and inner "." parts make no difference. Both comparisons rest on components, which works on text
 * alone and does not resolve ".." or links.
 */
#include "zelto_desktop_lib/path_parts.hpp"

#include <zelto_base/text.hpp>

#include <algorithm>
#include <cstdint>

namespace zelto_desktop_lib::path_parts {

// "/a//b/./c/" gives "/", "a", "b", "c", and "./a" gives ".", "a". The root is a part of its own,
// which keeps "/a" and "a" apart. The views point into path, which must outlive them.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  if (path.starts_with('/')) out.emplace_back("/");
  std::size_t i = 0;
  while (i < path.size()) {
    const std::size_t slash = path.find('/', i);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view part = path.substr(i, end - i);
    // A leading "." of a relative path is kept; anywhere else it means nothing.
    if (!part.empty() && (part != "." || (i == 0 && out.empty()))) out.push_back(part);
    i = end + 1;
  }
  return out;
}

bool same(std::string_view a, std::string_view b) {
  return components(a) == components(b);
}

// Whole parts must match, so "/ab" does not start with "/a". An empty base is a prefix of every
// path.
bool starts_with(std::string_view path, std::string_view base) {
  const auto p = components(path);
  const auto b = components(base);
  return p.size() >= b.size() && std::equal(b.begin(), b.end(), p.begin());
}

std::string_view trim_white_space(std::string_view text) {
  return zelto_base::text::trim_white_space(text);
}

}  // namespace zelto_desktop_lib::path_parts
