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

void sort_trees_by_time(std::vector<std::size_t>& positions, const std::vector<NodeSet>& trees) {
  std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
    return trees[a].scanned_at > trees[b].scanned_at;
  });
}

}  // namespace zelto_desktop_lib::cache
