#include "zelto_desktop_lib/path_parts.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace zelto_desktop_lib::path_parts {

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

std::string same_key(std::string_view path) {
  // Components hold no "/", and only an absolute path has "/" as its first component, so
  // joining them with "/" keeps different component lists apart.
  std::string out;
  for (const auto part : components(path)) {
    out += part;
    out += '/';
  }
  return out;
}

bool starts_with(std::string_view path, std::string_view base) {
  const auto p = components(path);
  const auto b = components(base);
  return p.size() >= b.size() && std::equal(b.begin(), b.end(), p.begin());
}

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
  while (end > start) {
    std::int32_t prev = end;
    UChar32 c = 0;
    U8_PREV(s, start, prev, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = prev;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace zelto_desktop_lib::path_parts
