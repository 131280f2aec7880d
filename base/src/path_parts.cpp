/*
 * Compares and takes apart paths purely as text, without looking at the file system. Repeated
 * slashes, trailing slashes and inner "." parts make no difference, while ".." is kept as written.
 * All of it except join rests on components, whose views point into the caller's string.
 */
#include "zelto_base/path_parts.hpp"

#include <algorithm>

namespace zelto_base::path_parts {

// "/a//b/./c/" gives "/", "a", "b", "c", and "./a/." gives ".", "a".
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

// Whole components are compared, so "/ab" does not start with "/a". An empty base matches every
// path.
bool starts_with(std::string_view path, std::string_view base) {
  const auto p = components(path);
  const auto b = components(base);
  return p.size() >= b.size() && std::equal(b.begin(), b.end(), p.begin());
}

namespace {

// Puts root, "." and ".." ahead of ordinary names; by bytes alone "!x" would sort before "..".
int rank(std::string_view part) {
  if (part == "/") return 0;
  if (part == ".") return 1;
  if (part == "..") return 2;
  return 3;
}

}  // namespace

std::strong_ordering compare(std::string_view a, std::string_view b) {
  const auto pa = components(a);
  const auto pb = components(b);
  const std::size_t n = std::min(pa.size(), pb.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto r = rank(pa[i]) <=> rank(pb[i]); r != 0) return r;
    // string_view compares through char_traits<char>, which orders as unsigned bytes.
    if (auto r = pa[i].compare(pb[i]) <=> 0; r != 0) return r;
  }
  // When one path is a prefix of the other, the shorter sorts first.
  return pa.size() <=> pb.size();
}

namespace {

bool ordinary(std::string_view part) {
  return part != "/" && part != "." && part != "..";
}

}  // namespace

std::optional<std::string_view> file_name(std::string_view path) {
  const auto parts = components(path);
  if (parts.empty() || !ordinary(parts.back())) return std::nullopt;
  return parts.back();
}

std::optional<std::string_view> before_name(std::string_view path) {
  const auto name = file_name(path);
  if (!name) return std::nullopt;
  // The name is a view into path, so the pointer difference is its offset: "a/b/" gives "a/".
  return path.substr(0, static_cast<std::size_t>(name->data() - path.data()));
}

std::string join(std::string_view base, std::string_view rel) {
  // An absolute rel replaces the base altogether.
  if (rel.starts_with('/') || base.empty()) return std::string(rel);
  std::string out(base);
  if (!out.ends_with('/')) out.push_back('/');
  out.append(rel);
  return out;
}

}  // namespace zelto_base::path_parts
