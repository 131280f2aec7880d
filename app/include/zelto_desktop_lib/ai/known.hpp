// The folders the planner's tools know of one scan, and the JSON entries through which
// folders and volumes are shown to a model. Every path that leaves here is masked.
#pragma once

#include "zelto_desktop_lib/view/records.hpp"

#include <zelto_scan/volumes.hpp>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::ai {

// One folder the tools know: the largest folders of each purpose, the mixed folders and
// the scanned folder's direct subfolders.
struct Known {
  std::string path;
  std::string name;
  std::string purpose;                       // a category id, "mixed", or "unclassified"
  std::uint64_t bytes = 0;                   // the folder with everything below it
  const view::FolderView* folder = nullptr;  // the view's row, when it has one
};

// Category folders in view order, then mixed folders, then direct subfolders; a path met
// again (by path key) keeps its first entry. The entries point into `view`.
std::vector<Known> known_folders(const view::ScanView& view);

// Largest `bytes` first; equal sizes keep their order.
void sort_known_by_size(std::vector<const Known*>& list);

// The UTC date of seconds since 1970 as "YYYY-MM-DD".
std::string date_text(std::uint64_t seconds);

// Whole days from the modification time to the scan, 0 when it lies after the scan.
std::uint64_t idle_days(std::uint64_t newest, std::uint64_t scanned_at);

// path, name, category, bytes and, with a view row, purpose_bytes, files, last_modified,
// idle_days and state.
nlohmann::json folder_json(const Known& known, std::uint64_t scanned_at, std::string_view user);

// path, bytes (the folder's total), files, last_modified, idle_days: the planner input's
// folder rows.
nlohmann::json masked_path_value(const view::FolderView& folder, std::uint64_t scanned_at,
                                 std::string_view user);

// filesystem, free_bytes, links_supported, mount (masked), total_bytes; a network volume
// without a size shows "network" and null sizes.
nlohmann::json volume_json(const zelto_scan::volumes::Volume& volume, std::string_view user);

// A network volume whose size could not be read.
bool sizeless_network(const zelto_scan::volumes::Volume& volume);

}  // namespace zelto_desktop_lib::ai
