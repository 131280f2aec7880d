// The one application state of the process, shared by every command and thread. Each
// mutable part sits behind its own lock; no operation here holds two of them at once.
#pragma once

#include "zelto_desktop_lib/cache/scan_cache.hpp"
#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/guarded.hpp"
#include "zelto_desktop_lib/plans/ids.hpp"
#include "zelto_desktop_lib/plans/running.hpp"
#include "zelto_desktop_lib/rules/records.hpp"
#include "zelto_desktop_lib/view/records.hpp"
#include "zelto_desktop_lib/watch/channel.hpp"

#include <zelto_fsops/executor.hpp>
#include <zelto_scan/tree.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelto_desktop_lib {

namespace mcp {
struct ScanJob;
}

// Keeps the disk watch quiet over some paths until it ends; its end tells the watch.
class QuietGuard {
 public:
  QuietGuard(watch::Sender<watch::Message> tx, std::uint64_t number)
      : tx_(std::move(tx)), number_(number) {}
  QuietGuard(QuietGuard&& o) noexcept : tx_(std::move(o.tx_)), number_(o.number_), live_(o.live_) {
    o.live_ = false;
  }
  QuietGuard& operator=(QuietGuard&&) = delete;
  QuietGuard(const QuietGuard&) = delete;
  QuietGuard& operator=(const QuietGuard&) = delete;
  ~QuietGuard() {
    if (live_) tx_.send(watch::QuietEnd{number_});
  }

  std::uint64_t number() const { return number_; }

 private:
  watch::Sender<watch::Message> tx_;
  std::uint64_t number_;
  bool live_ = true;
};

// Counts one piece of work in AppState::busy for its lifetime.
class WorkGuard {
 public:
  explicit WorkGuard(std::atomic<std::uint64_t>& count) : count_(count) { count_.fetch_add(1); }
  WorkGuard(const WorkGuard&) = delete;
  WorkGuard& operator=(const WorkGuard&) = delete;
  ~WorkGuard() { count_.fetch_sub(1); }

 private:
  std::atomic<std::uint64_t>& count_;
};

// What a scan request finds in the cache.
struct ScanLookup {
  enum class Kind : std::uint8_t { superseded, not_cached, view };
  Kind kind = Kind::not_cached;
  std::optional<view::ScanView> view;
};

class AppState {
 public:
  explicit AppState(std::filesystem::path data_dir);
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  const std::filesystem::path& data_dir() const { return data_dir_; }

  // ---- counters ----------------------------------------------------------------------
  // Scan cancel counter: a cancel or a new walk moves it; a walk stops once it differs
  // from the value it started with.
  std::atomic<std::uint64_t> scan_turn{0};
  // Scan request generation: only the newest request may publish its result.
  std::atomic<std::uint64_t> scan_gen{0};
  // Duplicate-search cancel counter.
  std::atomic<std::uint64_t> dup_turn{0};
  // Export cancel counter: a cancel or a newer send moves it.
  std::atomic<std::uint64_t> export_turn{0};

  // Folder-collection cancel counter of the material exchange.
  std::atomic<std::uint64_t> share_turn{0};

  std::uint64_t next_scan_generation() { return scan_gen.fetch_add(1) + 1; }
  std::uint64_t start_walk() { return scan_turn.fetch_add(1) + 1; }
  bool walk_cancelled(std::uint64_t token) const { return scan_turn.load() != token; }
  void cancel_scan() { scan_turn.fetch_add(1); }
  std::uint64_t start_dup_search() { return dup_turn.fetch_add(1) + 1; }
  bool dup_cancelled(std::uint64_t token) const { return dup_turn.load() != token; }
  void cancel_dup() { dup_turn.fetch_add(1); }
  // Plan runs and undos (single steps too), recovery and Trash moves in progress, each
  // counted by a WorkGuard; no update is installed while it is not 0.
  std::atomic<std::uint64_t> busy{0};
  std::uint64_t start_export() { return export_turn.fetch_add(1) + 1; }
  void cancel_export() { export_turn.fetch_add(1); }

  // ---- locks without data --------------------------------------------------------------
  std::mutex scan_lock;          // one walk at a time
  std::mutex schedule_run_lock;  // one scheduled tidy-up at a time
  std::mutex schedule_lock;      // around every read-modify-write of schedules.json
  std::mutex settings_lock;      // around every read-modify-write of settings.json
  std::mutex presets_lock;       // around every read-modify-write of presets.json
  std::mutex rules_save_lock;    // keeps rules.json and the held rule set in step
  std::mutex subtitle_map_lock;  // around every read-modify-write of subtitle-map.json
  std::mutex plan_notes_lock;    // around every read-modify-write of plan-notes.json
  std::mutex emptied_lock;       // around every read-modify-write of emptied.json

  // Plans being run, undone or recovered right now, by this process or another one on the
  // same data folder (their lock files are in kPlanLockFolder).
  plans::RunningPlans running_plans;
  static constexpr const char* kPlanLockFolder = "locks";
  std::mutex share_mine_lock;    // around every read-modify-write of shares-mine.json
  std::mutex share_mock_lock;    // around every operation on share-mock.json
  std::mutex export_store_lock;  // around every read-modify-write of export.json

  // ---- guarded parts -------------------------------------------------------------------
  Guarded<std::optional<view::ScanView>> current;  // written only by show_if
  Guarded<cache::ScanCache> cache;
  // The unfinished tree of a cancelled scan and its start time (seconds since 1970).
  Guarded<std::optional<std::pair<zelto_scan::TreeScan, std::uint64_t>>> partial;
  Guarded<std::map<std::string, std::string>> mcp_sessions;  // session id -> client name
  // The one background scan of MCP clients, until a call takes its result.
  Guarded<std::shared_ptr<mcp::ScanJob>> mcp_scan;
  // The tray menu labels join the state with the tray.

  // The channel to the disk-watch thread; empty until the setup hook fills it.
  watch::WatchSlot watch;

  // ---- operations ------------------------------------------------------------------------
  // `walked`: the root a scan just stored, with the start of its walk.
  void sync_watch(std::optional<watch::RootTime> walked = std::nullopt);
  ScanLookup cached_scan_for(const std::filesystem::path& root, std::uint64_t generation);
  // The cached view of a root, and the view of the newest cached scan, within the
  // settings' cache age.
  std::optional<view::ScanView> cached_scan(const std::filesystem::path& root);
  std::optional<view::ScanView> latest_scan();
  // Publishes the view (none clears the current one) unless a newer request has come.
  bool show_if(std::uint64_t generation, std::optional<view::ScanView> view);
  // A copy of the held rule set; every classification starts from one.
  rules::Rules rules();
  // Replaces the held rule set; a broken rules lock keeps the old one.
  void install_rules(rules::Rules rules);
  // Drops every cached view (the stored trees stay), so that the next view of a cached
  // scan is classified afresh with the current rules.
  void drop_cached_views();
  std::optional<QuietGuard> hush(const std::vector<std::filesystem::path>& paths);
  // After the program changed these paths itself. `refresh`: the cached trees holding them
  // are walked again where they changed; otherwise they only turn dirty (an exclusion was
  // added, for one). Paths as their bytes: a long list of changed folders should not cost a
  // component list per path.
  void refresh_paths(const std::vector<std::string>& paths, bool refresh);
  void clear_cache();

  // The bytes of a path: the open view's figure when it has a row for it, else measured on
  // disk (a broken view lock counts as no view).
  std::uint64_t size_of(const std::filesystem::path& path);

  // A new executor over journal/journal.jsonl in the data folder (the folder created 0700
  // when missing); its pre-flight check protects the data folder. Fails as "err-generic"
  // with the engine's journal text when the folder cannot be made.
  std::expected<zelto_fsops::Executor, ApiError> executor() const;

  // A plan identifier no other plan of this process has.
  std::string new_plan_id() { return plan_ids_.next(); }

  // Seconds since 1970 (0 before), the time every cache age is measured against;
  // tests replace it.
  std::function<std::uint64_t()> wall_clock;
  std::uint64_t now_seconds() const { return wall_clock(); }

  // How long hush waits for the watch to confirm the quiet.
  static constexpr std::chrono::seconds kQuietWait{3};

  // Tests reach the rules lock to show what a broken lock does.
  Guarded<rules::Rules>& rules_guard() { return rules_; }

 private:
  const std::filesystem::path data_dir_;
  Guarded<rules::Rules> rules_;
  plans::IdMaker plan_ids_;
};

// A path's key: its text (invalid bytes replaced) without trailing separators.
std::string path_key(const std::filesystem::path& path);

}  // namespace zelto_desktop_lib
