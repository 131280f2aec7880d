/*
 * Keeps the state that the commands share: the scan cache, the view on show, a partial scan, the
 * rules and the disk watch. Scan results are tied to a generation number, so work for an older
 * generation is turned away instead of shown. When paths change, refresh_paths updates the cache,
 * drops a partial scan that overlaps them and ends in sync_watch, which sends the watch the
 * current roots. Overlap is judged on cache keys, not on raw paths. Since sync_watch takes the
 * cache lock itself, its callers let go of that lock first.
 */
#include "zelto_desktop_lib/core/app_state.hpp"

#include "zelto_desktop_lib/cache/files.hpp"
#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/cache/partial.hpp"
#include "zelto_desktop_lib/core/platform_ioprio.hpp"
#include "zelto_desktop_lib/core/progress.hpp"
#include "zelto_desktop_lib/core/settings.hpp"
#include "zelto_desktop_lib/rules/rules.hpp"
#include "zelto_desktop_lib/view/size_of.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_fsops/check/check.hpp>

namespace zelto_desktop_lib {

using zelto_base::path_text::under;

std::string path_key(const std::filesystem::path& path) {
  return cache::key(path.native());
}

namespace {

// A clock set before 1970 gives a negative count; it becomes 0 here, because the cast to unsigned
// would turn it into a huge time.
std::uint64_t system_seconds() {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  return s > 0 ? static_cast<std::uint64_t>(s) : 0;
}

// Widened to 64 bits before the multiplication, so a large setting cannot overflow; 30 minutes
// give 1800 seconds.
std::uint64_t max_age_of(const settings::Settings& s) {
  return std::uint64_t{s.cache_minutes} * 60;
}

}  // namespace

AppState::AppState(std::filesystem::path data_dir)
    // running_plans comes before data_dir_, so `data_dir` is still whole here.
    : running_plans(data_dir / kPlanLockFolder),
      wall_clock(system_seconds),
      data_dir_(std::move(data_dir)),
      rules_(rules::load(data_dir_)) {
  auto c = cache.lock();
  c->set_dir(data_dir_ / cache::kCacheFolder);
  c->set_rules(*rules_.lock());
}

// Does nothing without a watch or when the cache lock is broken. The time in walked replaces the
// cached one for the root with the same key; a walked root that the cache does not list is not
// added.
void AppState::sync_watch(std::optional<watch::RootTime> walked) {
  watch::DiskWatch* w = watch.get();
  if (w == nullptr) return;
  auto c = cache.lock();
  if (c.broken()) return;
  c->load();
  std::vector<watch::RootTime> roots = c->roots();
  if (walked) {
    for (auto& r : roots) {
      if (r.key == walked->key) r.since = walked->since;
    }
  }
  // Sent while the cache lock is held, so the watch sees roots in the order of cache states.
  w->send(watch::Roots{std::move(roots)});
}

// The settings are loaded before the lock is taken, so that file work does not hold up other users
// of the cache. The generation is compared under the lock and before the lookup, so a caller that
// has been overtaken gets superseded even when a cached view exists.
ScanLookup AppState::cached_scan_for(const std::filesystem::path& root, std::uint64_t generation) {
  const std::uint64_t max_age = max_age_of(settings::load(data_dir_));
  auto c = cache.lock();  // a broken lock does not stop the lookup
  if (scan_gen.load() != generation) return {ScanLookup::Kind::superseded, std::nullopt};
  auto v = c->get(root.native(), max_age, now_seconds());
  if (!v) return {ScanLookup::Kind::not_cached, std::nullopt};
  return {ScanLookup::Kind::view, std::move(v)};
}

std::optional<view::ScanView> AppState::cached_scan(const std::filesystem::path& root) {
  const std::uint64_t max_age = max_age_of(settings::load(data_dir_));
  const std::uint64_t now = now_seconds();
  auto c = cache.lock();
  return c->get(root.native(), max_age, now);
}

std::optional<view::ScanView> AppState::latest_scan() {
  const std::uint64_t max_age = max_age_of(settings::load(data_dir_));
  const std::uint64_t now = now_seconds();
  auto c = cache.lock();
  return c->latest(max_age, now);
}

// Check and store happen under one lock, so two callers cannot mix their steps. False means the
// shown view was left as it was; an empty view with the right generation clears it.
bool AppState::show_if(std::uint64_t generation, std::optional<view::ScanView> view) {
  auto cur = current.lock();  // a broken lock does not stop it
  if (scan_gen.load() != generation) return false;
  *cur = std::move(view);
  return true;
}

// Prefers the size known to the view on show and walks the disk only when there is no view or the
// view has no size for this path. The inner block ends the lock before that walk.
std::uint64_t AppState::size_of(const std::filesystem::path& path) {
  {
    auto cur = current.lock();
    if (!cur.broken() && *cur) {
      if (auto bytes = view::size_of(**cur, path)) return *bytes;
    }
  }
  return zelto_fsops::check::tree_size(path);  // measured without holding the view
}

// Hands out a copy, so callers can use it without the lock. A broken lock gives default rules
// instead of an error.
rules::Rules AppState::rules() {
  auto r = rules_.lock();
  if (r.broken()) return rules::Rules{};
  return *r;
}

// Changes only the copy held here. The cache keeps its own rules until drop_cached_views passes
// the new ones on, so that call has to come second.
void AppState::install_rules(rules::Rules rules) {
  auto r = rules_.lock();
  if (r.broken()) return;
  *r = std::move(rules);
}

void AppState::drop_cached_views() {
  // The rules are copied first: the rules lock and the cache lock are never held together.
  rules::Rules now = rules();
  auto c = cache.lock();
  c->replace_rules(std::move(now));
}

// Asks the watch for a quiet period and blocks for at most kQuietWait until it is ready. A guard
// is returned even when the send failed or the wait ran out, so a guard is no proof that the watch
// answered; only a missing watch gives none.
std::optional<QuietGuard> AppState::hush(const std::vector<std::filesystem::path>& paths) {
  watch::DiskWatch* w = watch.get();
  if (w == nullptr) return std::nullopt;
  const std::uint64_t number = w->next_quiet();
  auto [reply_tx, reply_rx] = watch::channel<watch::QuietReady>();
  const bool sent = w->send(watch::Quiet{paths, std::move(reply_tx), number});
  // Whatever arrives, or the watch dropping its end, or the time running out, ends the wait.
  if (sent) (void)reply_rx.recv_for(kQuietWait);
  return QuietGuard(w->sender(), number);
}

void AppState::refresh_paths(const std::vector<std::string>& paths, bool refresh) {
  if (!paths.empty()) {
    if (auto* w = watch.get()) {
      w->send(watch::Touched{{paths.begin(), paths.end()}, std::chrono::seconds(5)});
    }
  }
  if (!paths.empty()) {
    const settings::Settings s = settings::load(data_dir_);
    auto c = cache.lock();
    if (!c.broken()) {
      // With refresh set, the cache is refreshed right here, with its lock held the whole time;
      // otherwise the keys are only marked as changed, which is much less work for the caller.
      if (refresh) {
        // A large refresh must not slow the user's own disk work.
        const platform::IdleIoGuard idle;
        c->refresh_paths(
            paths, now_seconds(), [&](const std::string& root) { return s.exclude_under(root); },
            [] { progress::emit("refresh", 0, 0, ""); });
      } else {
        std::vector<std::string> keys;
        for (const auto& path : paths) keys.push_back(cache::key(path));
        c->mark_changed(keys);
      }
    }
  }
  {
    auto p = partial.lock();
    if (!p.broken() && p->has_value()) {
      const std::string root = path_key((*p)->first.root);
      for (const auto& path : paths) {
        const std::string key = cache::key(path);
        // Tested in both directions: a partial scan of /home/a is outdated by a change in
        // /home/a/x as well as by one to /home.
        if (under(key, root) || under(root, key)) {
          p->reset();
          break;
        }
      }
    }
  }
  // The saved partial scan has its own root on disk and is checked apart from the one in memory,
  // which may be empty or behind a broken lock.
  if (!paths.empty()) {
    if (auto saved = cache::partial_root(data_dir_)) {
      for (const auto& path : paths) {
        const std::string key = cache::key(path);
        if (under(key, *saved) || under(*saved, key)) {
          cache::drop_partial(data_dir_);
          break;
        }
      }
    }
  }
  sync_watch();
}

// Opens the journal anew on each call. If that fails, the journal's error is wrapped as an FsError
// so that its text can be passed on as an ApiError.
std::expected<zelto_fsops::Executor, ApiError> AppState::executor() const {
  auto journal = zelto_fsops::journal::Journal::in_folder(data_dir_ / "journal");
  if (!journal) {
    return std::unexpected(ApiError::generic(
        zelto_fsops::FsError{zelto_fsops::FsError::Journal{journal.error()}}.text()));
  }
  return zelto_fsops::Executor(std::move(*journal), {{data_dir_}, std::nullopt});
}

void AppState::clear_cache() {
  {
    auto c = cache.lock();
    if (!c.broken()) {
      // Memory and files are cleared under one lock, so no other holder of it finds one emptied
      // and the other still full.
      c->clear_memory();
      cache::clear_files(c->dir());
    }
  }
  {
    auto p = partial.lock();
    if (!p.broken()) p->reset();
  }
  sync_watch();
}

}  // namespace zelto_desktop_lib
