#include "zelto_desktop_lib/ai/run_tool.hpp"

#include <zelto_ai/mask.hpp>
#include <zelto_ai/tools.hpp>
#include <zelto_base/text.hpp>

namespace zelto_desktop_lib::ai {

namespace {

using nlohmann::json;
namespace tools = zelto_ai::tools;

constexpr std::size_t kChildLimit = 100;

json masked_texts(const std::vector<std::string>& texts, std::string_view user) {
  json out = json::array();
  for (const auto& t : texts) out.push_back(zelto_ai::mask_path(t, user));
  return out;
}

const view::CategoryView* category_row(const view::ScanView& v, std::string_view id) {
  for (const auto& c : v.categories) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

std::vector<const Known*> children_of(const ToolScope& scope, const std::string& key) {
  std::vector<const Known*> out;
  for (const auto& k : scope.known) {
    if (tools::parent_key(k.path) == key) out.push_back(&k);
  }
  sort_known_by_size(out);
  return out;
}

json drives(const ToolScope& scope, std::size_t budget) {
  json list = json::array();
  for (const auto& v : scope.volumes) {
    json entry = volume_json(v, scope.user);
    entry["kind"] = zelto_scan::volumes::kind_text(v.kind);
    list.push_back(std::move(entry));
  }
  return tools::fit({{"volumes", std::move(list)}}, "volumes", budget);
}

json find_dirs(const json& args, const ToolScope& scope, std::size_t budget) {
  const auto f = tools::FindDirs::parse(args);
  const auto needle =
      f.name_contains ? std::optional(zelto_base::text::lower(*f.name_contains)) : std::nullopt;
  std::vector<const Known*> matches;
  for (const auto& k : scope.known) {
    if (f.category && *f.category != zelto_base::text::ascii_lower(k.purpose)) continue;
    if (needle && zelto_base::text::lower(zelto_ai::mask_path(k.name, scope.user)).find(*needle) ==
                      std::string::npos) {
      continue;
    }
    if (f.min_bytes && k.bytes < *f.min_bytes) continue;
    if (f.older_than_days) {
      // A folder whose age is unknown is not known to be old.
      if (k.folder == nullptr || !k.folder->newest) continue;
      if (idle_days(*k.folder->newest, scope.view.scanned_at) < *f.older_than_days) continue;
    }
    matches.push_back(&k);
  }
  sort_known_by_size(matches);
  json folders = json::array();
  for (std::size_t i = 0; i < matches.size() && i < f.limit; ++i) {
    folders.push_back(folder_json(*matches[i], scope.view.scanned_at, scope.user));
  }
  json result = {{"matches", matches.size()}, {"folders", std::move(folders)}};
  if (matches.empty()) result["note"] = kNotInSummary;
  return tools::fit(std::move(result), "folders", budget);
}

json scan_summary(const ToolScope& scope, std::size_t budget) {
  const auto& v = scope.view;
  json purposes = json::array();
  for (const auto& c : v.categories) {
    purposes.push_back({{"purpose", c.id},
                        {"bytes", c.bytes},
                        {"folders", c.folders},
                        {"recommended_mode", c.hint},
                        {"evidence", masked_texts(c.chips, scope.user)}});
  }
  json result = {{"path", zelto_ai::mask_path(v.root, scope.user)},
                 {"scan_root", true},
                 {"bytes", v.total_bytes},
                 {"unclassified_bytes", v.other_bytes},
                 {"files", v.files},
                 {"dirs", v.dirs},
                 {"scanned", date_text(v.scanned_at)},
                 {"purposes", std::move(purposes)}};
  return tools::fit(std::move(result), "purposes", budget);
}

json folder_info(const json& args, const ToolScope& scope, std::size_t budget) {
  auto path = tools::path_arg(args, scope.user, scope.view.root);
  if (!path) return tools::error(path.error());
  const std::string key = tools::path_key(*path);
  if (key == tools::path_key(scope.view.root)) return scan_summary(scope, budget);
  const Known* found = nullptr;
  for (const auto& k : scope.known) {
    if (tools::path_key(k.path) == key) {
      found = &k;
      break;
    }
  }
  if (found == nullptr) {
    return tools::error(
        "That folder is not in this scan's summary. Use a path returned by find_dirs or "
        "list_children, or the scanned folder itself.");
  }
  json result = folder_json(*found, scope.view.scanned_at, scope.user);
  if (const auto* row = category_row(scope.view, found->purpose)) {
    result["evidence"] = masked_texts(row->chips, scope.user);
    result["recommended_mode"] = row->hint;
  }
  result["known_subfolders"] = children_of(scope, key).size();
  return tools::fit(std::move(result), "evidence", budget);
}

json list_children(const json& args, const ToolScope& scope, std::size_t budget) {
  auto path = tools::path_arg(args, scope.user, scope.view.root);
  if (!path) return tools::error(path.error());
  const std::string key = tools::path_key(*path);
  const bool complete = key == tools::path_key(scope.view.root);
  const auto children = children_of(scope, key);
  json list = json::array();
  for (std::size_t i = 0; i < children.size() && i < kChildLimit; ++i) {
    list.push_back(folder_json(*children[i], scope.view.scanned_at, scope.user));
  }
  json result = {{"path", zelto_ai::mask_path(*path, scope.user)},
                 {"count", children.size()},
                 {"complete", complete},
                 {"children", std::move(list)}};
  if (!complete) result["note"] = kNotInSummary;
  return tools::fit(std::move(result), "children", budget);
}

}  // namespace

ToolScope::ToolScope(const view::ScanView& v, const std::vector<zelto_scan::volumes::Volume>& vols,
                     std::string u)
    : view(v), volumes(vols), user(std::move(u)), known(known_folders(v)) {}

json run_tool(const tools::ToolCall& call, const ToolScope& scope, std::size_t budget) {
  if (call.name == "drives") return drives(scope, budget);
  if (call.name == "find_dirs") return find_dirs(call.arguments, scope, budget);
  if (call.name == "folder_info") return folder_info(call.arguments, scope, budget);
  if (call.name == "list_children") return list_children(call.arguments, scope, budget);
  return tools::error("unknown tool; use find_dirs, folder_info, list_children or drives");
}

}  // namespace zelto_desktop_lib::ai
