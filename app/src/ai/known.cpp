/*
 * Gathers the folders of a scan into one list without duplicates, and describes folders and
 * volumes as JSON. Known keeps the real paths; masking of the user's name happens only when the
 * JSON is built. Entries made from a FolderView point into the ScanView, so the view must outlive
 * the list and stay unchanged.
 */
#include "zelto_desktop_lib/ai/known.hpp"

#include <zelto_ai/mask.hpp>
#include <zelto_ai/tools.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

namespace zelto_desktop_lib::ai {

namespace {

using nlohmann::json;

// An unknown time becomes null, because a zero would read as a real date in 1970.
json date_or_null(const std::optional<std::uint64_t>& t) {
  return t ? json(date_text(*t)) : json(nullptr);
}

json idle_or_null(const std::optional<std::uint64_t>& t, std::uint64_t scanned_at) {
  return t ? json(idle_days(*t, scanned_at)) : json(nullptr);
}

}  // namespace

std::vector<Known> known_folders(const view::ScanView& view) {
  std::vector<Known> out;
  std::set<std::string> seen;
  auto add = [&](Known k) {
    // The first entry for a path wins, so the order below matters: category folders and mixed ones
    // come before children, which carry no FolderView and would otherwise push out the richer
    // entry.
    if (seen.insert(zelto_ai::tools::path_key(k.path)).second) out.push_back(std::move(k));
  };
  for (const auto& c : view.categories) {
    // The loop variable must stay a reference: the address of a copy would dangle once the loop
    // moves on.
    for (const auto& f : c.top) add({f.path, f.name, std::string(c.id), f.total_bytes, &f});
  }
  for (const auto& f : view.mixed) add({f.path, f.name, "mixed", f.total_bytes, &f});
  for (const auto& c : view.children) {
    add({c.path, c.name, c.purpose ? std::string(*c.purpose) : std::string("unclassified"), c.bytes,
         nullptr});
  }
  return out;
}

// Largest first; a stable sort keeps folders of equal size in the order they came in.
void sort_known_by_size(std::vector<const Known*>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const Known* a, const Known* b) { return a->bytes > b->bytes; });
}

// Counts whole UTC days from 1970: 86399 gives 1970-01-01 and 86400 gives 1970-01-02.
std::string date_text(std::uint64_t seconds) {
  const std::chrono::sys_days day{std::chrono::days{static_cast<std::int64_t>(seconds / 86400)}};
  const std::chrono::year_month_day ymd{day};
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return out;
}

std::uint64_t idle_days(std::uint64_t newest, std::uint64_t scanned_at) {
  // A time after the scan gives 0, since the unsigned subtraction would wrap to a huge number.
  // Part days are dropped: 172799 seconds are 1 day.
  return newest > scanned_at ? 0 : (scanned_at - newest) / 86400;
}

json folder_json(const Known& known, std::uint64_t scanned_at, std::string_view user) {
  json j = {{"path", zelto_ai::mask_path(known.path, user)},
            {"name", zelto_ai::mask_path(known.name, user)},
            {"category", known.purpose},
            {"bytes", known.bytes}};
  // Entries without a FolderView lack these members altogether instead of holding nulls. For the
  // others bytes is the folder's total, while purpose_bytes is its separate bytes count.
  if (const auto* f = known.folder) {
    j["purpose_bytes"] = f->bytes;
    j["files"] = f->files;
    j["last_modified"] = date_or_null(f->newest);
    j["idle_days"] = idle_or_null(f->newest, scanned_at);
    j["state"] = f->state;
  }
  return j;
}

json masked_path_value(const view::FolderView& folder, std::uint64_t scanned_at,
                       std::string_view user) {
  return {{"path", zelto_ai::mask_path(folder.path, user)},
          {"bytes", folder.total_bytes},
          {"files", folder.files},
          {"last_modified", date_or_null(folder.newest)},
          {"idle_days", idle_or_null(folder.newest, scanned_at)}};
}

// A total of 0 on a network volume is taken as size unknown; volume_json then writes null, so that
// it does not look like a full drive.
bool sizeless_network(const zelto_scan::volumes::Volume& volume) {
  return volume.kind == zelto_scan::volumes::VolumeKind::network && volume.total_bytes == 0;
}

json volume_json(const zelto_scan::volumes::Volume& volume, std::string_view user) {
  // Mount points name the user as often as any folder does (/media/<user>/usb).
  json j = {{"mount", zelto_ai::mask_path(volume.mount, user)},
            {"links_supported", zelto_scan::volumes::fs_supports_links(volume.fs_type)}};
  if (sizeless_network(volume)) {
    // Only the name shown is general; links_supported was still worked out from the real file
    // system type.
    j["filesystem"] = "network";
    j["free_bytes"] = nullptr;
    j["total_bytes"] = nullptr;
  } else {
    j["filesystem"] = volume.fs_type;
    j["free_bytes"] = volume.free_bytes;
    j["total_bytes"] = volume.total_bytes;
  }
  return j;
}

}  // namespace zelto_desktop_lib::ai
