/*
 * Implements two read-only looks at the program and the disk for tool clients: a status summary
 * and the listing of one folder. Both build plain JSON, and list_folder reports bad arguments or
 * an unreadable folder as the error side of its outcome. Shared state is read under its own locks,
 * and each lock is released before the reply is put together. Listing a folder also has a side
 * effect, since it grants the interface access to that tree.
 */
#include "zelto_desktop_lib/browse/asset_grants.hpp"
#include "zelto_desktop_lib/browse/listing.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/settings.hpp"
#include "zelto_desktop_lib/mcp/tools.hpp"

#include <zelto_desktop_lib/shell/config.hpp>
#include <zelto_scan/volumes.hpp>

#include <algorithm>

namespace zelto_desktop_lib::mcp {

using nlohmann::json;

namespace {

constexpr std::uint64_t kDefaultListLimit = 300;
constexpr std::uint64_t kMaxListLimit = 1000;

// The root is copied out while the lock is held. A broken lock and no open folder look the same to
// the caller.
std::optional<std::string> open_folder(AppState& state) {
  auto current = state.current.lock();
  if (current.broken() || !*current) return std::nullopt;
  return (*current)->root;
}

json drives() {
  json out = json::array();
  for (const auto& d : zelto_scan::volumes::drive_list()) {
    // The record writes its own member order; tool replies are written in key order.
    out.push_back(json(zelto_base::record::Json(d)));
  }
  return out;
}

json saved_scans(AppState& state) {
  // Widened to 64 bits before the multiplication; 30 minutes become 1800 seconds.
  const auto max_age = std::uint64_t{settings::load(state.data_dir()).cache_minutes} * 60;
  std::vector<cache::SavedTree> trees;
  {
    // The cache is loaded on first use, and the trees are copied out so that the lock is not held
    // while the JSON is built.
    auto cache = state.cache.lock();
    const std::uint64_t now = state.now_seconds();
    if (!cache->loaded()) cache->load();
    trees = cache->saved_trees(max_age, now);
  }
  json out = json::array();
  for (const auto& t : trees) {
    out.push_back(json{{"root", t.root}, {"read_at", utc_text(t.scanned_at)}, {"network", t.net}});
  }
  return out;
}

}  // namespace

ToolOutcome zelto_status(const Context& ctx) {
  json reply{{"app", "Zelto"}, {"version", shell::kVersion}};
  const auto folder = ctx.state ? open_folder(*ctx.state) : std::nullopt;
  reply["open_folder"] = folder ? json(*folder) : json(nullptr);
  reply["drives"] = drives();
  reply["saved_scans"] = ctx.state ? saved_scans(*ctx.state) : json::array();
  return reply;
}

ToolOutcome list_folder(const Context& ctx, const json& arguments) {
  auto path = folder_arg(arguments, "path");
  if (!path) return std::unexpected(path.error());
  // A missing limit becomes 300, 0 becomes 1 and 5000 becomes 1000.
  std::uint64_t limit = count_arg(arguments, "limit").value_or(kDefaultListLimit);
  limit = std::clamp<std::uint64_t>(limit, 1, kMaxListLimit);
  auto listed = browse::list(*path);
  if (!listed) return std::unexpected(listed.error().message());
  // The interface may then show the files of what a client looked at.
  if (ctx.grants) (void)ctx.grants->grant_tree(*path);
  json entries = json::array();
  for (std::size_t i = 0; i < listed->size() && i < limit; ++i) {
    const auto& e = (*listed)[i];
    entries.push_back(json{{"name", e.name},
                           {"path", e.path},
                           {"is_dir", e.is_dir},
                           {"kind", e.kind},
                           {"bytes", e.is_dir ? json(nullptr) : json(e.bytes)},
                           {"modified", e.modified ? json(utc_text(*e.modified)) : json(nullptr)}});
  }
  // The count is that of the whole folder, not of the entries sent: 450 items with the default
  // limit give count 450, 300 entries and truncated true.
  return json{{"path", *path},
              {"count", listed->size()},
              {"truncated", listed->size() > limit},
              {"entries", std::move(entries)}};
}

}  // namespace zelto_desktop_lib::mcp
