// The orders in which the scan cache hands out what it holds. Each is a stable sort of a
// list built for one request; the cache's own lists keep their order.
#pragma once

#include "zelto_desktop_lib/cache/found.hpp"
#include "zelto_desktop_lib/cache/records.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelto_desktop_lib::cache {

// A saved tree as the status listing reports it.
struct SavedTree {
  std::string root;
  std::uint64_t scanned_at = 0;
  bool net = false;
};

// A tree a view may be derived from: its scan time and its file.
struct DeriveSource {
  std::uint64_t scanned_at = 0;
  std::string file;
};

// Newest first; equal times keep their input order.
void sort_entries_by_time(std::vector<Entry>& entries);
void sort_saved_trees(std::vector<SavedTree>& trees);
void sort_derive_sources(std::vector<DeriveSource>& sources);
// Exact before prefix before contains, then the larger folder first (no size counts as 0).
void sort_found(std::vector<Found>& found);
// By match alone.
void sort_found_files(std::vector<FoundFile>& files);
// Largest byte total first.
void sort_found_kinds(std::vector<zelto_scan::kind::KindStat>& kinds);
// Positions into a tree list, by the scan time of the tree at each position.
void sort_trees_by_time(std::vector<std::size_t>& positions, const std::vector<NodeSet>& trees);

}  // namespace zelto_desktop_lib::cache
