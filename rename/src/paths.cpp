/*
 * Works on path text alone, without touching the disk: one function cuts a path to its parent, the
 * other orders two paths.
 */
#include "paths.hpp"

namespace zelto_rename::paths {

std::string_view parent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  auto out = path.substr(0, slash);
  while (out.size() > 1 && out.back() == '/') out.remove_suffix(1);
  // Nothing is left when the last slash is the leading one, so "/a" gives "/".
  return out.empty() ? path.substr(0, 1) : out;
}

int compare(std::string_view a, std::string_view b) {
  const auto ca = components(a);
  const auto cb = components(b);
  for (std::size_t i = 0; i < ca.size() && i < cb.size(); ++i) {
    if (const int c = ca[i].compare(cb[i]); c != 0) return c;
  }
  // With all shared components equal, the shorter path sorts first: "a/b" comes before "a/b/c".
  if (ca.size() == cb.size()) return 0;
  return ca.size() < cb.size() ? -1 : 1;
}

}  // namespace zelto_rename::paths
