#include "zelto_desktop_lib/ask_scope.hpp"

#include "zelto_desktop_lib/app_state.hpp"
#include "zelto_desktop_lib/cache_upkeep.hpp"
#include "zelto_desktop_lib/presets/facts.hpp"

namespace zelto_desktop_lib {

std::expected<AskScope, ApiError> ask_scope(AppState& state, bool all) {
  if (all) {
    if (cached_drive_views(state).size() < 2)
      return std::unexpected(ApiError{"ai-all-needs-drives", {}});
    // Merging the drive views into one scope is not built yet.
    return std::unexpected(ApiError::generic("not available in this build yet"));
  }
  auto view = current_scan(state);
  if (!view) return std::unexpected(view.error());
  AskScope scope;
  scope.roots.emplace_back(view->root);
  scope.view = std::move(*view);
  return scope;
}

}  // namespace zelto_desktop_lib
