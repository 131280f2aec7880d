#include "zelto_desktop_lib/app_state.hpp"

#include "zelto_desktop_lib/platform_ioprio.hpp"
#include "zelto_desktop_lib/rules/rules.hpp"

#include <zelto_base/path_text.hpp>

namespace zelto_desktop_lib {

using zelto_base::path_text::under;

std::string path_key(const std::filesystem::path& path) {
  return zelto_base::path_text::key(zelto_base::path_text::lossy(path.native()));
}

AppState::AppState(std::filesystem::path data_dir)
    : data_dir_(std::move(data_dir)), rules_(rules::load(data_dir_)) {
  cache.lock()->folder = data_dir_ / "scan-cache";
}

void AppState::sync_watch() {
  watch::DiskWatch* w = watch.get();
  if (w == nullptr) return;
  auto c = cache.lock();
  if (c.broken()) return;
  // Sent while the cache lock is held, so the watch sees roots in the order of cache states.
  w->send(watch::Roots{c->roots()});
}

ScanLookup AppState::cached_scan_for(const std::filesystem::path& /*root*/,
                                     std::uint64_t generation) {
  auto c = cache.lock();  // a broken lock does not stop the lookup
  if (scan_gen.load() != generation) return {ScanLookup::Kind::superseded, std::nullopt};
  // The scan cache holds no views yet, so every request misses.
  return {ScanLookup::Kind::not_cached, std::nullopt};
}

bool AppState::show_if(std::uint64_t generation, view::ScanView view) {
  auto cur = current.lock();  // a broken lock does not stop it
  if (scan_gen.load() != generation) return false;
  *cur = std::move(view);
  return true;
}

rules::Rules AppState::rules() {
  auto r = rules_.lock();
  if (r.broken()) return rules::Rules{};
  return *r;
}

void AppState::install_rules(rules::Rules rules) {
  auto r = rules_.lock();
  if (r.broken()) return;
  *r = std::move(rules);
}

void AppState::drop_cached_views() {
  auto c = cache.lock();
  // The scan cache loads its index if needed, deletes its view files and writes the
  // index again here once it is built; until then it holds no views.
}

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

void AppState::refresh_paths(const std::vector<std::filesystem::path>& paths, bool refresh) {
  if (!paths.empty()) {
    if (auto* w = watch.get()) w->send(watch::Touched{paths, std::chrono::seconds(5)});
  }
  {
    auto c = cache.lock();
    if (!c.broken()) {
      if (refresh) {
        // A large refresh must not slow the user's own disk work.
        const platform::IdleIoGuard idle;
        // The scan cache re-reads the trees that hold the paths here, with the settings
        // read afresh, once it is built.
      } else {
        // The scan cache forgets views and trees at or under the paths here once it is built.
      }
    }
  }
  {
    auto p = partial.lock();
    if (!p.broken() && p->has_value()) {
      const std::string root = path_key((*p)->first.root);
      for (const auto& path : paths) {
        const std::string key = path_key(path);
        if (under(key, root) || under(root, key)) {
          p->reset();
          break;
        }
      }
    }
  }
  // The saved partial scan file is checked here once the scan store is built.
  sync_watch();
}

void AppState::clear_cache() {
  {
    auto c = cache.lock();
    // Nothing is cached in memory or on disk until the scan cache is built.
  }
  {
    auto p = partial.lock();
    if (!p.broken()) p->reset();
  }
  sync_watch();
}

}  // namespace zelto_desktop_lib
