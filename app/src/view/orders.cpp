#include "zelto_desktop_lib/view/orders.hpp"

#include <algorithm>
#include <bit>

namespace zelto_desktop_lib::view {

namespace {

// A key whose unsigned order is the IEEE-754 total order of the float.
std::uint32_t total_order_key(float f) {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

}  // namespace

void sort_by_amount(std::vector<std::size_t>& positions, std::span<const std::uint64_t> amounts) {
  std::stable_sort(positions.begin(), positions.end(),
                   [&](std::size_t a, std::size_t b) { return amounts[a] > amounts[b]; });
}

void sort_nodes_by_size(std::vector<std::size_t>& positions,
                        std::span<const zelto_scan::DirNode> nodes) {
  std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
    return nodes[a].total_bytes > nodes[b].total_bytes;
  });
}

void sort_categories_by_size(std::vector<CategoryView>& categories) {
  std::stable_sort(categories.begin(), categories.end(),
                   [](const CategoryView& a, const CategoryView& b) { return a.bytes > b.bytes; });
}

void sort_folders_by_size(std::vector<FolderView>& folders) {
  std::stable_sort(folders.begin(), folders.end(),
                   [](const FolderView& a, const FolderView& b) { return a.bytes > b.bytes; });
}

void sort_folders_by_total(std::vector<FolderView>& folders) {
  std::stable_sort(folders.begin(), folders.end(), [](const FolderView& a, const FolderView& b) {
    return a.total_bytes > b.total_bytes;
  });
}

void sort_scores(std::vector<std::pair<std::string, float>>& scores) {
  std::stable_sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) {
    const auto ka = total_order_key(a.second);
    const auto kb = total_order_key(b.second);
    if (ka != kb) return ka > kb;
    return a.first < b.first;
  });
}

}  // namespace zelto_desktop_lib::view
