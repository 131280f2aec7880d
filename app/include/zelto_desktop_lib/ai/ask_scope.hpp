// What an AI request may look at and act on: the scan open on the map, or every whole-drive
// scan in the cache.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/view/records.hpp"

#include <expected>
#include <filesystem>
#include <vector>

namespace zelto_desktop_lib {

class AppState;

struct AskScope {
  view::ScanView view;                       // what the tools answer from
  std::vector<std::filesystem::path> roots;  // where a plan may act
};

// The open scan and its root ("scan-needed" without one). With `all`, the cached drive
// scans: "ai-all-needs-drives" with fewer than two.
std::expected<AskScope, ApiError> ask_scope(AppState& state, bool all);

}  // namespace zelto_desktop_lib
