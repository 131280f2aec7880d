#include "zelto_desktop_lib/ai/planner_input.hpp"

#include "zelto_desktop_lib/ai/known.hpp"

#include <zelto_ai/mask.hpp>
#include <zelto_ai/tidy.hpp>
#include <zelto_ai/wire.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace zelto_desktop_lib::ai {

namespace {

using nlohmann::json;
using zelto_scan::volumes::Volume;

std::size_t folders_per_purpose(const PlannerRequest& r) {
  const auto& s = zelto_ai::spec(r.kind);
  return r.big_payload ? s.folders_big : s.folders;
}

json loose_json(const std::vector<zelto_ai::presets::FileFact>& loose) {
  std::uint64_t bytes = 0;
  for (const auto& f : loose) bytes += f.bytes;
  json types = json::array();
  for (const auto& shelf : zelto_ai::tidy::summary(loose)) {
    json starts = json::array();
    for (const auto& [start, count] : shelf.starts) starts.push_back(json::array({start, count}));
    types.push_back({{"type", shelf.shelf},
                     {"count", shelf.count},
                     {"bytes", shelf.bytes},
                     {"common_name_starts", std::move(starts)}});
  }
  return {{"count", loose.size()}, {"bytes", bytes}, {"types", std::move(types)}};
}

std::string json_input(const view::ScanView& view, const std::vector<Volume>& volumes,
                       const std::vector<zelto_ai::presets::FileFact>& loose,
                       const PlannerRequest& r) {
  const std::size_t n = folders_per_purpose(r);
  json vols = json::array();
  for (const auto& v : volumes) vols.push_back(volume_json(v, r.user));
  json purposes = json::array();
  for (const auto& c : view.categories) {
    json folders = json::array();
    for (std::size_t i = 0; i < c.top.size() && i < n; ++i) {
      folders.push_back(masked_path_value(c.top[i], view.scanned_at, r.user));
    }
    purposes.push_back({{"purpose", c.id},
                        {"bytes", c.bytes},
                        {"recommended_mode", c.hint},
                        {"folders", std::move(folders)}});
  }
  json mixed = json::array();
  for (const auto& f : view.mixed) mixed.push_back(masked_path_value(f, view.scanned_at, r.user));
  json input = {{"request", r.request},
                {"reply_language", r.reply_language},
                {"today", date_text(view.scanned_at)},
                {"scan_root", zelto_ai::mask_path(view.root, r.user)},
                {"volumes", std::move(vols)},
                {"purposes", std::move(purposes)},
                {"mixed_folders", std::move(mixed)}};
  if (!loose.empty()) input["loose_files"] = loose_json(loose);
  return zelto_ai::wire::dump(input);
}

std::string table_input(const view::ScanView& view, const std::vector<Volume>& volumes,
                        const std::vector<zelto_ai::presets::FileFact>& loose,
                        const PlannerRequest& r) {
  std::string out = "request: " + std::string(r.request) +
                    "\nreply_language: " + std::string(r.reply_language) +
                    "\ntoday: " + date_text(view.scanned_at) +
                    "\nscan_root: " + zelto_ai::mask_path(view.root, r.user) +
                    "\n\nvolumes (mount, filesystem, free_gb, total_gb, links):\n";
  for (const auto& v : volumes) {
    const bool sizeless = sizeless_network(v);
    out += zelto_ai::mask_path(v.mount, r.user) + "\t" + (sizeless ? "network" : v.fs_type) + "\t" +
           (sizeless ? "?" : gb_text(v.free_bytes)) + "\t" +
           (sizeless ? "?" : gb_text(v.total_bytes)) + "\t" +
           (zelto_scan::volumes::fs_supports_links(v.fs_type) ? "yes" : "no") + "\n";
  }
  out += "\nfolders (purpose, size_gb, idle_days, mode, path):\n";
  const std::size_t n = folders_per_purpose(r);
  for (const auto& c : view.categories) {
    for (std::size_t i = 0; i < c.top.size() && i < n; ++i) {
      const auto& f = c.top[i];
      out += std::string(c.id) + "\t" + gb_text(f.total_bytes) + "\t" +
             (f.newest ? std::to_string(idle_days(*f.newest, view.scanned_at)) : "?") + "\t" +
             std::string(c.hint) + "\t" + zelto_ai::mask_path(f.path, r.user) + "\n";
    }
  }
  if (!loose.empty()) {
    out += "\nloose_files directly in scan_root (type, count, common name starts):\n";
    for (const auto& shelf : zelto_ai::tidy::summary(loose)) {
      std::string starts;
      for (const auto& [start, count] : shelf.starts) {
        if (!starts.empty()) starts += ", ";
        starts += start + " " + std::to_string(count);
      }
      out += std::string(shelf.shelf) + "\t" + std::to_string(shelf.count) + "\t" + starts + "\n";
    }
  }
  return out;
}

}  // namespace

std::string gb_text(std::uint64_t bytes) {
  char out[48];
  std::snprintf(out, sizeof out, "%.1f", static_cast<double>(bytes) / 1073741824.0);
  return out;
}

std::string planner_input(const view::ScanView& view, const std::vector<Volume>& volumes,
                          const std::vector<zelto_ai::presets::FileFact>& loose,
                          const PlannerRequest& request) {
  if (zelto_ai::spec(request.kind).table_input()) {
    return table_input(view, volumes, loose, request);
  }
  return json_input(view, volumes, loose, request);
}

}  // namespace zelto_desktop_lib::ai
