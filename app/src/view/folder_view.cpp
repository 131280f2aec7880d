/*
 * Builds the display record of one folder from the placement and verdict arrays, which are all
 * read at the same index.
 */
#include "zelto_desktop_lib/view/folder_view.hpp"

#include <zelto_base/path_text.hpp>

namespace zelto_desktop_lib::view {

namespace level = zelto_affinity::score::level;

// `/a/b` gives `b`; `/`, a trailing slash and the dot names give nothing, leaving the fallback to
// the caller.
std::optional<std::string> plain_name(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return zelto_base::path_text::lossy(name);
}

FolderView folder_view_of(const FolderFacts& facts, std::size_t i) {
  const zelto_scan::DirNode& node = facts.nodes[i];
  FolderView v;
  v.path = zelto_base::path_text::lossy(node.path);
  v.name = plain_name(node.path).value_or(v.path);
  // With a category, bytes of subfolders placed elsewhere are left out: of 100 bytes with 40 in
  // another category, 60 remain. Without one the whole subtree counts.
  v.bytes = facts.effective[i] ? facts.region_bytes[i] : node.total_bytes;
  v.total_bytes = node.total_bytes;
  v.files = node.files;
  v.newest = node.newest;
  const auto& verdict = facts.verdicts[i];
  // The user's decision outranks the verdict, so its level and confidence are not consulted.
  if (facts.confirmed[i]) {
    v.state = "confirmed";
    v.share = 1.0f;
    return v;
  }
  switch (verdict.level) {
    case level::sure:
      v.state = "confirmed";
      break;
    case level::probable:
      v.state = "candidate";
      break;
    case level::mixed:
      v.state = "mixed";
      break;
    default:
      v.state = "unclassified";
      break;
  }
  v.share = verdict.confidence;
  return v;
}

}  // namespace zelto_desktop_lib::view
