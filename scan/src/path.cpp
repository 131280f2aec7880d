/*
 * Handles paths purely as text, without asking the file system, so ".." stays an ordinary
 * component. path_under and normal_path read through Components and treat "a//./b" like "a/b";
 * join_path and parent_path work on the string as it stands.
 */
#include "zelto_scan/path.hpp"

namespace zelto_scan {
namespace {

// Yields the components of a path, skipping empty and "." ones.
class Components {
 public:
  explicit Components(std::string_view p) : p_(p) {}
  std::optional<std::string_view> next() {
    while (i_ < p_.size()) {
      std::size_t end = p_.find('/', i_);
      if (end == std::string_view::npos) end = p_.size();
      std::string_view c = p_.substr(i_, end - i_);
      i_ = end + 1;
      if (!c.empty() && c != ".") return c;
    }
    return std::nullopt;
  }

 private:
  std::string_view p_;
  std::size_t i_ = 0;
};

}  // namespace

// Compares whole components: "/ab" is not under "/a", but "/a" is under itself. An absolute and a
// relative path never match.
bool path_under(std::string_view path, std::string_view prefix) {
  const bool abs_path = !path.empty() && path.front() == '/';
  const bool abs_prefix = !prefix.empty() && prefix.front() == '/';
  if (abs_path != abs_prefix) return false;
  Components p(path), q(prefix);
  for (;;) {
    auto want = q.next();
    if (!want) return true;
    auto got = p.next();
    if (!got || *got != *want) return false;
  }
}

std::string normal_path(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  if (!path.empty() && path.front() == '/') out.push_back('/');
  Components c(path);
  while (auto part = c.next()) {
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(*part);
  }
  // Both "" and "./" end up here, so the result is never empty.
  if (out.empty()) return std::string(1, '.');
  return out;
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string out;
  out.reserve(folder.size() + 1 + name.size());
  out.append(folder);
  // An empty folder also gets the slash: "" and "a" give "/a".
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

// "/a" gives "/", while "/" and "a" give nothing. A trailing slash is not skipped, so "/a/" gives
// "/a". The view points into path.
std::optional<std::string_view> parent_path(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  if (slash == 0) {
    if (path.size() == 1) return std::nullopt;
    return path.substr(0, 1);
  }
  return path.substr(0, slash);
}

}  // namespace zelto_scan
