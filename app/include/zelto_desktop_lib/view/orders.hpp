// The orders of the map's listings. Every one is stable: equal keys keep their input order.
#pragma once

#include "zelto_desktop_lib/view/records.hpp"

#include <zelto_scan/tree.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zelto_desktop_lib::view {

// Node positions by their amount (region bytes), largest first.
void sort_by_amount(std::vector<std::size_t>& positions, std::span<const std::uint64_t> amounts);

// Node positions by the node's total_bytes, largest first.
void sort_nodes_by_size(std::vector<std::size_t>& positions,
                        std::span<const zelto_scan::DirNode> nodes);

void sort_categories_by_size(std::vector<CategoryView>& categories);  // by bytes
void sort_folders_by_size(std::vector<FolderView>& folders);          // by bytes
void sort_folders_by_total(std::vector<FolderView>& folders);         // by total_bytes

// (name, score) pairs by score, largest first in IEEE total order (+0 before -0, a
// positive NaN first), then by name in byte order.
void sort_scores(std::vector<std::pair<std::string, float>>& scores);

}  // namespace zelto_desktop_lib::view
