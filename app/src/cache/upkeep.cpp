/*
 * Connects the scan cache to the settings and to the commands of the user interface. The helpers
 * turn the age limit from minutes into seconds and take the cache lock for the time they use it.
 * The commands last_scan and cached_drives hand back work to be run later, while cache_clear acts
 * at once and replies with the updated settings.
 */
#include "zelto_desktop_lib/cache/upkeep.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"

#include <zelto_base/path_text.hpp>

#include <algorithm>

namespace zelto_desktop_lib {

namespace cache {

// The inner block releases the lock before the reply is built. If the lock reports itself broken,
// nothing is pruned and the count stays 0.
settings::View prune_cache(AppState& state, const settings::Settings& s) {
  std::uint64_t left = 0;
  {
    auto c = state.cache.lock();
    if (!c.broken()) {
      // Widened before multiplying, so the product is computed in 64 bits: 30 minutes become 1800
      // seconds.
      c->prune(std::uint64_t{s.cache_minutes} * 60, state.now_seconds());
      left = c->entry_count();
    }
  }
  return settings::view_of(s, left);
}

}  // namespace cache

// Mount points are compared by key, as the root is, so different spellings that share a key match.
bool is_drive_root(std::string_view root, const std::vector<zelto_scan::volumes::Volume>& volumes) {
  if (cache::is_top(root)) return true;
  const std::string key = zelto_base::path_text::key(root);
  return std::any_of(volumes.begin(), volumes.end(),
                     [&](const auto& v) { return zelto_base::path_text::key(v.mount) == key; });
}

// Settings and volumes are read before the lock is taken, which keeps the time under it short.
std::vector<view::ScanView> cached_drive_views(AppState& state) {
  const std::uint64_t max_age = std::uint64_t{settings::load(state.data_dir()).cache_minutes} * 60;
  const auto volumes = zelto_scan::volumes::mounted();
  std::vector<view::ScanView> out;
  auto c = state.cache.lock();
  c->load();
  const std::uint64_t now = state.now_seconds();
  // The roots are copied out first, because get can add and remove entries and would disturb a
  // loop over them.
  std::vector<std::string> roots;
  for (const auto& e : c->entries()) {
    if ((e.net || !cache::expired(false, e.scanned_at, max_age, now)) &&
        is_drive_root(e.root, volumes)) {
      roots.push_back(e.root);
    }
  }
  for (const auto& root : roots) {
    // A drive is left out when get finds neither a readable view nor a tree to build one from.
    if (auto v = c->get(root, max_age, now)) out.push_back(std::move(*v));
  }
  return out;
}

void add_cache_commands(CommandTable& table) {
  table.add(blocking_command("last_scan", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    return BlockingWork([state = *state]() -> Outcome {
      auto v = state->latest_scan();
      // Having no stored scan is a normal answer, given as null and not as a failure.
      if (!v) return reply(nullptr);
      Json j;
      view::to_json(j, *v);
      return reply(j);
    });
  }));
  table.add(
      blocking_command("cached_drives", [](Args& args) -> std::expected<BlockingWork, Failure> {
        auto state = args.state<AppState>();
        if (!state) return std::unexpected(state.error());
        return BlockingWork([state = *state]() -> Outcome {
          Json list = Json::array();
          for (const auto& d : cached_drive_views(*state)) {
            Json row;
            // Only these three fields are sent, not the whole view.
            row["root"] = d.root;
            row["scanned_at"] = d.scanned_at;
            row["total_bytes"] = d.total_bytes;
            list.push_back(std::move(row));
          }
          return reply(list);
        });
      }));
  table.add(task_command("cache_clear", [](Args& args) -> Outcome {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    (*state)->clear_cache();
    const auto s = settings::load((*state)->data_dir());
    // Pruning after the clear also yields the entry count that goes into the reply.
    return reply(cache::prune_cache(**state, s).to_json());
  }));
}

}  // namespace zelto_desktop_lib
