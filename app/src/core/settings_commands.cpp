/*
 * Serves the commands that read and save the settings; both prune the cache by the settings in
 * force and reply with the result. Saving reads all arguments first, then loads, merges and writes
 * under a lock, so two saves cannot overwrite each other's changes. Once the lock is released, it
 * refreshes the paths whose exclusion changed and tells the watcher whether it is enabled.
 */
#include "zelto_desktop_lib/cache/upkeep.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/core/path_parts.hpp"
#include "zelto_desktop_lib/core/settings.hpp"
#include "zelto_desktop_lib/core/store_lock.hpp"

#include <string_view>
#include <unordered_set>

namespace zelto_desktop_lib::settings {

namespace {

// Trimmed, without empty entries, and without entries that repeat one kept already.
std::vector<std::string> clean_exclusions(const std::vector<std::string>& given) {
  // The first spelling of an entry wins and order is kept: " /a ", "" and "/a" become the single
  // entry "/a".
  std::vector<std::string> out;
  std::unordered_set<std::string> kept;
  for (const auto& raw : given) {
    const std::string_view entry = path_parts::trim_white_space(raw);
    if (entry.empty()) continue;
    if (kept.insert(path_parts::same_key(entry)).second) out.emplace_back(entry);
  }
  return out;
}

// The entries of `from` whose text is not in `other`, in order.
void add_missing(const std::vector<std::string>& from, const std::vector<std::string>& other,
                 std::vector<std::string>& out) {
  // The set holds views into `other`, which must stay unchanged while it is in use. Texts are
  // compared exactly, so an entry that was only respelt counts as both removed and added.
  const std::unordered_set<std::string_view> texts(other.begin(), other.end());
  for (const auto& e : from) {
    if (!texts.contains(e)) out.emplace_back(e);
  }
}

Outcome get_body(Args& args) {
  auto state = args.state<AppState>();
  if (!state) return std::unexpected(state.error());
  const Settings s = load((*state)->data_dir());
  return reply(cache::prune_cache(**state, s).to_json());
}

Outcome save_body(Args& args) {
  auto state = args.state<AppState>();
  if (!state) return std::unexpected(state.error());
  auto minutes = args.req<std::uint32_t>("cacheMinutes");
  if (!minutes) return std::unexpected(minutes.error());
  auto tray = args.opt<bool>("tray");
  if (!tray) return std::unexpected(tray.error());
  auto watch = args.opt<bool>("watch");
  if (!watch) return std::unexpected(watch.error());
  auto exclude = args.opt_paths("exclude");
  if (!exclude) return std::unexpected(exclude.error());
  auto network_ask = args.opt<bool>("networkAsk");
  if (!network_ask) return std::unexpected(network_ask.error());

  AppState& st = **state;
  std::vector<std::string> changed;
  std::expected<Settings, std::error_code> saved;
  {
    // Held until the block ends. The load must happen inside it, or a save made in between by
    // another thread or process would be lost.
    auto held = StoreLock::take(st.settings_lock, st.data_dir() / kFileName);
    if (!held) return fail(ApiError::io("err-generic", held.error()));
    const Settings current = load(st.data_dir());
    // Leaving out the list keeps the current exclusions, while an empty list clears them.
    std::vector<std::string> list = *exclude ? clean_exclusions(**exclude) : current.exclude;
    exclude->reset();

    // Both directions are needed, as adding and removing an exclusion each change what belongs in
    // the results. From /a, /b to /b, /c this gathers /c, then /a. It must run before list is
    // moved into next.
    add_missing(list, current.exclude, changed);
    add_missing(current.exclude, list, changed);

    // Starting from the current settings carries over what this command does not take, such as the
    // MCP port.
    Settings next = current;
    next.cache_minutes = *minutes;
    next.tray = tray->value_or(current.tray);
    next.watch = watch->value_or(current.watch);
    next.network_ask = network_ask->value_or(current.network_ask);
    next.exclude = std::move(list);
    saved = save(st.data_dir(), next);
  }
  if (!saved) return fail(ApiError::io("err-generic", saved.error()));
  if (!changed.empty()) st.refresh_paths(changed, false);
  if (auto* w = st.watch.get()) w->send(watch::Enabled{saved->watch});
  // Uses the saved settings, not the request, so the cache is pruned by the clamped number of
  // minutes.
  return reply(cache::prune_cache(st, *saved).to_json());
}

}  // namespace

void add_settings_commands(CommandTable& table) {
  table.add(task_command("settings_get", get_body));
  table.add(task_command("settings_save", save_body));
}

}  // namespace zelto_desktop_lib::settings
