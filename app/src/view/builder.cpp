#include "zelto_desktop_lib/view/builder.hpp"

#include <zelto_base/path_text.hpp>

#include <chrono>

namespace zelto_desktop_lib::view {

namespace {

std::uint64_t now_seconds() {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  return s > 0 ? static_cast<std::uint64_t>(s) : 0;
}

}  // namespace

// STAND-IN until the classification pass and the view builder land: it fills the root,
// the totals and the counts only; no categories, mixed folders or children.
Builder default_builder() {
  return [](std::string_view root, std::span<const zelto_scan::DirNode> nodes,
            const WalkCounts& counts, const rules::Rules&, const PhaseSink&) {
    ScanView v;
    v.root = zelto_base::path_text::lossy(root);
    v.total_bytes = nodes.empty() ? 0 : nodes.front().total_bytes;
    v.other_bytes = v.total_bytes;
    v.dirs = counts.dirs;
    v.files = counts.files;
    v.errors = counts.errors;
    v.scanned_at = now_seconds();
    return v;
  };
}

}  // namespace zelto_desktop_lib::view
