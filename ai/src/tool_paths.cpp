/*
 * Turns the path a model passes to a tool into one inside the scanned folder, or into an error
 * text. path_arg does this with the other helpers, and path_key gives the form in which inside
 * compares paths and parent_key cuts them. All work is on text; the disk is not asked.
 */
#include "zelto_ai/tools.hpp"

#include <zelto_base/text.hpp>

namespace zelto_ai::tools {

namespace {

bool separator(char c) {
  return c == '/' || c == '\\';
}

// Drops trailing separators, but keeps a single character and a drive root such as C:\.
std::string key_rule(std::string_view t) {
  // "/a//" becomes "/a", "/" stays, and "C:\" keeps its backslash, without which it would no
  // longer name the drive's root.
  while (t.size() > 1 && separator(t.back())) {
    if (t.size() >= 2 && t[t.size() - 2] == ':' && t.back() == '\\') break;
    t.remove_suffix(1);
  }
  return std::string(t);
}

bool has_dot_dot(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    // The extra step at the end closes the last part. Only a whole part counts, so "a/..b" passes.
    if (i == path.size() || separator(path[i])) {
      if (path.substr(start, i - start) == "..") return true;
      start = i + 1;
    }
  }
  return false;
}

}  // namespace

std::string path_key(std::string_view path) {
  return key_rule(zelto_base::text::trim_white_space(path));
}

bool inside(std::string_view path, std::string_view root) {
  if (path == root) return true;
  if (path.size() < root.size() || !path.starts_with(root)) return false;
  if (!root.empty() && separator(root.back())) return true;
  // "/home/ab" starts with "/home/a" but is not inside it. The character read here exists, because
  // equal strings have returned above.
  return separator(path[root.size()]);
}

std::optional<std::string> parent_key(std::string_view path) {
  const std::string key = path_key(path);
  const auto at = key.find_last_of("/\\");
  // A root or a bare name has no parent. Below, "/x" gives "/" and "C:\x" gives "C:\".
  if (at == std::string::npos || at + 1 == key.size()) return std::nullopt;
  if (at == 0) return key.substr(0, 1);
  if (key[at - 1] == ':') return key.substr(0, at + 1);
  return key.substr(0, at);
}

std::expected<std::string, std::string> path_arg(const nlohmann::json& args, std::string_view user,
                                                 std::string_view root) {
  const nlohmann::json* value = nullptr;
  if (args.is_object()) {
    if (auto it = args.find("path"); it != args.end()) value = &*it;
  }
  if (value == nullptr || !value->is_string() ||
      zelto_base::text::blank(value->get_ref<const std::string&>())) {
    return std::unexpected("missing \"path\" argument");
  }
  // Replacement comes first so that the checks see the path as it is returned. The ".." check is
  // needed beside inside, which compares text and would accept "/root/../x" under "/root".
  const std::string candidate = zelto_base::text::replace_all(
      std::string(zelto_base::text::trim_white_space(value->get_ref<const std::string&>())),
      "{USER}", user);
  if (has_dot_dot(candidate)) return std::unexpected("\"..\" is not allowed in paths");
  if (!inside(path_key(candidate), path_key(root))) {
    return std::unexpected("path is outside the scanned folder");
  }
  return candidate;
}

}  // namespace zelto_ai::tools
