// Placeholder for the one part of the application state whose module is not built yet:
// the scan cache. It keeps only what the state's operations need today.
#pragma once

#include "zelto_desktop_lib/rules/records.hpp"
#include "zelto_desktop_lib/view/records.hpp"
#include "zelto_desktop_lib/watch_channel.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelto_desktop_lib {

namespace cache {
// The scan cache rooted at "scan-cache" in the data directory. Until it is built it holds
// nothing: no entries, no trees, so every lookup misses and every refresh has nothing to do.
struct ScanCache {
  std::filesystem::path folder;

  std::vector<watch::RootTime> roots() const { return {}; }
  std::uint64_t entry_count() const { return 0; }
};

}  // namespace cache

}  // namespace zelto_desktop_lib
