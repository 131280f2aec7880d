/*
 * Chooses what an AI question may draw on: the current scan alone, or the cached views of several
 * drives merged into one.
 */
#include "zelto_desktop_lib/ai/ask_scope.hpp"

#include "zelto_desktop_lib/cache/upkeep.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/presets/facts.hpp"
#include "zelto_desktop_lib/view/merge.hpp"

namespace zelto_desktop_lib {

std::expected<AskScope, ApiError> ask_scope(AppState& state, bool all) {
  if (all) {
    auto drives = cached_drive_views(state);
    // Zero or one cached drive ends in this error; there is no fallback to the current scan.
    if (drives.size() < 2) return std::unexpected(ApiError{"ai-all-needs-drives", {}});
    AskScope scope;
    for (const auto& d : drives) scope.roots.emplace_back(d.root);
    scope.view = view::merge(drives);
    return scope;
  }
  auto view = current_scan(state);
  if (!view) return std::unexpected(view.error());
  AskScope scope;
  scope.roots.emplace_back(view->root);
  scope.view = std::move(*view);
  return scope;
}

}  // namespace zelto_desktop_lib
