// The scan cache's upkeep that the settings screen triggers, and the cache's commands:
// last_scan, cached_drives and cache_clear.
#pragma once

#include "zelto_desktop_lib/settings.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zelto_desktop_lib {
class AppState;
class CommandTable;
}  // namespace zelto_desktop_lib

namespace zelto_desktop_lib::cache {

// Drops the cached scans older than the settings allow (network ones stay) and answers
// the settings view with the number of cached views left.
settings::View prune_cache(AppState& state, const settings::Settings& s);

}  // namespace zelto_desktop_lib::cache

namespace zelto_desktop_lib {

// One cached scan of a whole drive.
struct DriveView {
  std::string root;
  std::uint64_t scanned_at = 0;
  std::uint64_t total_bytes = 0;
};

// The cached scans whose root is the top of a drive, fresh or on a network volume, in
// index order.
std::vector<DriveView> cached_drive_views(AppState& state);

void add_cache_commands(CommandTable& table);

}  // namespace zelto_desktop_lib
