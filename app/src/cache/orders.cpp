/*
 * Holds the sort orders for cache lists: newest scan first, best match first or largest first.
 * Each sort is stable, so ties keep the order in which the caller built the list.
 */
#include "zelto_desktop_lib/cache/orders.hpp"

#include <algorithm>

namespace zelto_desktop_lib::cache {

void sort_entries_by_time(std::vector<Entry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.scanned_at > b.scanned_at; });
}

void sort_saved_trees(std::vector<SavedTree>& trees) {
  std::stable_sort(trees.begin(), trees.end(), [](const SavedTree& a, const SavedTree& b) {
    return a.scanned_at > b.scanned_at;
  });
}

void sort_derive_sources(std::vector<DeriveSource>& sources) {
  std::stable_sort(
      sources.begin(), sources.end(),
      [](const DeriveSource& a, const DeriveSource& b) { return a.scanned_at > b.scanned_at; });
}

void sort_found(std::vector<Found>& found) {
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    // Size only decides between equal matches, so a large weak match stays behind a small better
    // one.
    if (a.match != b.match) return a.match < b.match;
    // An unknown size counts as 0 and ties with an empty folder.
    return a.bytes.value_or(0) > b.bytes.value_or(0);
  });
}

void sort_found_files(std::vector<FoundFile>& files) {
  // Files of equal match keep their incoming order, which in ScanCache::find means newest tree
  // first.
  std::stable_sort(files.begin(), files.end(),
                   [](const FoundFile& a, const FoundFile& b) { return a.match < b.match; });
}

void sort_found_kinds(std::vector<zelto_scan::kind::KindStat>& kinds) {
  std::stable_sort(kinds.begin(), kinds.end(),
                   [](const auto& a, const auto& b) { return a.bytes > b.bytes; });
}

// Only the positions move. Each must be a valid index into trees, which stays as it is.
void sort_trees_by_time(std::vector<std::size_t>& positions, const std::vector<NodeSet>& trees) {
  std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
    return trees[a].scanned_at > trees[b].scanned_at;
  });
}

}  // namespace zelto_desktop_lib::cache
