// Placeholders for parts of the application state whose own modules are not built yet:
// the scan view, the scan cache, the partial scan and the category rules. Each keeps only
// what the state's operations need today; the real types replace them as they arrive.
#pragma once

#include "zelto_desktop_lib/watch_channel.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelto_desktop_lib {

namespace view {
// The scan view record; its members come with the view records.
struct ScanView {};
}  // namespace view

namespace cache {
// The scan cache rooted at "scan-cache" in the data directory. Until it is built it holds
// nothing: no entries, no trees, so every lookup misses and every refresh has nothing to do.
struct ScanCache {
  std::filesystem::path folder;

  std::vector<watch::RootTime> roots() const { return {}; }
  std::uint64_t entry_count() const { return 0; }
};

// The unfinished tree of a cancelled scan; only its root key matters to the state so far.
struct PartialScan {
  std::string root_key;
};
}  // namespace cache

namespace rules {
// The user's category rules; the classification module gives them their lists.
struct Rules {};
}  // namespace rules

}  // namespace zelto_desktop_lib
