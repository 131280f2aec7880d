// The step that turns a finished scan tree into its scan view: classify every folder, then
// build the view. The scan command and the cache call it through this one function object,
// so both use the same builder.
#pragma once

#include "zelto_desktop_lib/rules/records.hpp"
#include "zelto_desktop_lib/view/records.hpp"

#include <zelto_scan/tree.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace zelto_desktop_lib::view {

// The walk's counts that the view reports.
struct WalkCounts {
  std::uint64_t dirs = 0;
  std::uint64_t files = 0;
  std::uint64_t errors = 0;
};

// Called as the classification goes on: folders judged so far, and of how many.
using PhaseSink = std::function<void(std::uint64_t done, std::uint64_t total)>;

// root as the caller gave it, the node list (index 0 is the root), the walk's counts, the
// rules, and a progress sink that may be empty.
using Builder = std::function<ScanView(
    std::string_view root, std::span<const zelto_scan::DirNode> nodes, const WalkCounts& counts,
    const rules::Rules& rules, const PhaseSink& progress)>;

// The builder the program uses.
Builder default_builder();

}  // namespace zelto_desktop_lib::view
