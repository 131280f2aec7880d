#include "paths.hpp"

namespace zelto_rename::paths {

namespace {

std::string_view trim_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::string_view parent(std::string_view path) {
  path = trim_slashes(path);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  auto out = path.substr(0, slash);
  while (out.size() > 1 && out.back() == '/') out.remove_suffix(1);
  return out.empty() ? path.substr(0, 1) : out;
}

std::string_view file_name(std::string_view path) {
  path = trim_slashes(path);
  const auto slash = path.rfind('/');
  const auto last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last == "." || last == ".." || last == "/") return {};
  return last;
}

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  if (path.starts_with('/')) out.push_back("/");
  std::size_t from = 0;
  while (from <= path.size()) {
    auto slash = path.find('/', from);
    if (slash == std::string_view::npos) slash = path.size();
    const auto part = path.substr(from, slash - from);
    if (!part.empty() && part != ".") out.push_back(part);
    from = slash + 1;
  }
  return out;
}

int compare(std::string_view a, std::string_view b) {
  const auto ca = components(a);
  const auto cb = components(b);
  for (std::size_t i = 0; i < ca.size() && i < cb.size(); ++i) {
    if (const int c = ca[i].compare(cb[i]); c != 0) return c;
  }
  if (ca.size() == cb.size()) return 0;
  return ca.size() < cb.size() ? -1 : 1;
}

bool same(std::string_view a, std::string_view b) {
  return compare(a, b) == 0;
}

}  // namespace zelto_rename::paths
