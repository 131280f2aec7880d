// The scan cache's upkeep that the settings screen triggers, and the cache's commands:
// last_scan, cached_drives and cache_clear.
#pragma once

#include "zelto_desktop_lib/core/settings.hpp"
#include "zelto_desktop_lib/view/records.hpp"

#include <zelto_scan/volumes.hpp>

#include <cstdint>
#include <string>
#include <string_view>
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

// Whether a cached root is a whole drive: the top of the file system, or the mount path of
// one of the volumes (compared byte for byte, trailing "/" aside).
bool is_drive_root(std::string_view root, const std::vector<zelto_scan::volumes::Volume>& volumes);

// The views of the cached scans of whole drives, fresh or on a network volume, in index
// order.
std::vector<view::ScanView> cached_drive_views(AppState& state);

void add_cache_commands(CommandTable& table);

}  // namespace zelto_desktop_lib
