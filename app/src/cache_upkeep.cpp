/*
 * Builds the settings view from the given settings and the cache's entry count, read under the
 * cache lock.
 */
#include "zelto_desktop_lib/cache_upkeep.hpp"

#include "zelto_desktop_lib/app_state.hpp"

namespace zelto_desktop_lib {

namespace cache {

settings::View prune_cache(AppState& state, const settings::Settings& s) {
  auto c = state.cache.lock();
  return settings::view_of(s, c->entry_count());
}

}  // namespace cache

}  // namespace zelto_desktop_lib
