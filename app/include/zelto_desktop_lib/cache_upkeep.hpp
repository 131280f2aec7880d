// The scan cache's upkeep that the settings screen triggers. Until the scan cache is
// built it only counts what the cache holds (nothing), so no cached scan expires here.
#pragma once

#include "zelto_desktop_lib/settings.hpp"

namespace zelto_desktop_lib {
class AppState;
}  // namespace zelto_desktop_lib

namespace zelto_desktop_lib::cache {

// Drops the cached scans older than the settings allow and answers the settings view
// with the number of scans left.
settings::View prune_cache(AppState& state, const settings::Settings& s);

}  // namespace zelto_desktop_lib::cache
