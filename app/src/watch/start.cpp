#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/settings.hpp"
#include "zelto_desktop_lib/hold/holding.hpp"
#include "zelto_desktop_lib/watch/disk_watch.hpp"

#include <pthread.h>

#include <cstdlib>
#include <thread>

namespace zelto_desktop_lib::watch {

namespace fs = std::filesystem;

void run_loop(Receiver<Message> rx, Loop loop) {
  for (;;) {
    const auto deadline = loop.deadline();
    std::optional<Message> first;
    if (!deadline) {
      first = rx.recv_for(std::chrono::hours(24 * 365));
    } else {
      const auto now = Clock::now();
      first = rx.recv_for(*deadline > now ? *deadline - now : Clock::duration::zero());
    }
    if (!first && !deadline) {
      // Either a year passed or every sender is gone: only the latter ends the thread.
      continue;
    }
    Instant now = Clock::now();
    if (first) {
      if (!loop.apply(std::move(*first), now)) return;
      for (std::size_t n = 1; n < kMaxMessagesPerPass; ++n) {
        auto more = rx.try_recv();
        if (!more) break;
        now = Clock::now();
        if (!loop.apply(std::move(*more), now)) return;
      }
    }
    loop.end_pass(Clock::now());
  }
}

std::unique_ptr<DiskWatch> start(Setup setup) {
  auto [tx, rx] = channel<Message>();
  auto shared = std::make_shared<Shared>();
  Loop loop(std::move(setup), tx, shared);
  std::thread t;
  try {
    t = std::thread([rx = std::move(rx), loop = std::move(loop)]() mutable {
      ::pthread_setname_np(::pthread_self(), "zelto-watch");
      run_loop(std::move(rx), std::move(loop));
    });
  } catch (const std::system_error&) {
    // No thread: messages go nowhere.
  }
  return std::make_unique<DiskWatch>(std::move(tx), std::move(t));
}

Filter start_filter(const fs::path& data_dir) {
  Filter f;
  auto add = [&](const fs::path& p) {
    if (!p.empty()) f.own_areas.push_back(cache::key(p.native()));
  };
  add(data_dir);
  std::error_code ec;
  add(fs::temp_directory_path(ec));
  const char* home = std::getenv("HOME");
  auto xdg = [&](const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v == '/')
      add(v);
    else if (home != nullptr && *home == '/')
      add(fs::path(home) / fallback);
  };
  xdg("XDG_CACHE_HOME", ".cache");
  xdg("XDG_CONFIG_HOME", ".config");
  xdg("XDG_DATA_HOME", ".local/share");
  for (const auto name : kIgnoredFolderNames) f.ignored_names.emplace_back(name);
  f.holding_names = hold_names();
  return f;
}

void start_for(AppState& state, const AppHandle& app) {
  Setup setup;
  setup.filter = start_filter(state.data_dir());
  setup.state = &state;
  setup.app = &app;
  auto handle = start(std::move(setup));
  handle->send(Enabled{settings::load(state.data_dir()).watch});
  // A second start's handle comes back and its thread stops as it goes.
  (void)state.watch.fill(std::move(handle));
  state.sync_watch();
}

}  // namespace zelto_desktop_lib::watch
