/*
 * Answers a folder scan from the cache where it can and otherwise walks the disk. scan_folder
 * takes a generation for each accepted request and a turn for those that may walk; a newer request
 * is noticed through them. full_scan runs one walk at a time under scan_lock, resumes a saved
 * partial scan if it is recent enough, and saves one when cancelled. A finished walk goes through
 * store_walk, which builds the view, caches it and then updates the watch. The view is returned
 * only if show_if still accepts the generation.
 */
#include "zelto_desktop_lib/scan/command.hpp"

#include "zelto_desktop_lib/browse/asset_grants.hpp"
#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/cache/partial.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/core/event_payloads.hpp"
#include "zelto_desktop_lib/core/platform_ioprio.hpp"
#include "zelto_desktop_lib/core/settings.hpp"
#include "zelto_desktop_lib/view/build.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_scan/volumes.hpp>
#include <zelto_scan/walk.hpp>

#include <sys/stat.h>

#include <ctime>
#include <limits>
#include <mutex>

namespace zelto_desktop_lib {
namespace {

using Steady = std::chrono::steady_clock;
using zelto_scan::kNodeDepth;

ApiError cancelled() {
  return ApiError{"scan-cancelled", ""};
}

void emit_progress(const AppHandle& app, const zelto_scan::TreeScan& scan, bool resumed) {
  events::ScanProgress p;
  p.dirs = scan.tree.totals.dirs;
  p.files = scan.tree.totals.files;
  p.bytes = scan.tree.totals.bytes;
  p.resumed = resumed;
  p.fast = false;
  app.emit(events::kScanProgress, p.to_json());
}

// The placeholder answer of a peek at a folder the cache knows nothing of.
view::ScanView unknown_view(const std::string& root, bool network) {
  view::ScanView v;
  v.root = zelto_base::path_text::lossy(root);
  v.network = network;
  v.unknown = true;
  return v;
}

// stat follows links, so a link to a folder counts as a folder; a path that can't be examined
// counts as none.
bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A saved partial scan of this root: from the slot, else from the file when the slot is empty.
std::optional<std::pair<zelto_scan::TreeScan, std::uint64_t>> find_partial(AppState& state,
                                                                           const std::string& k) {
  auto slot = state.partial.lock();
  if (slot->has_value()) {
    // A slot holding another root ends the search: it stays where it is, and the file is not
    // consulted.
    if (cache::key((*slot)->first.root) != k) return std::nullopt;
    // Taking the scan empties the slot, so a partial scan that turns out too old for the caller is
    // gone from memory as well.
    auto taken = std::move(**slot);
    slot->reset();
    return taken;
  }
  // The root of the saved file is compared first, so the whole partial scan is loaded only when it
  // belongs to this folder.
  if (cache::partial_root(state.data_dir()) != k) return std::nullopt;
  auto loaded = cache::load_partial(state.data_dir());
  if (!loaded) return std::nullopt;
  return std::make_pair(std::move(loaded->scan), loaded->started_at);
}

}  // namespace

std::expected<view::ScanView, ApiError> full_scan(AppState& state, const AppHandle& app,
                                                  const FullScan& job) {
  const std::lock_guard scan_lock(state.scan_lock);
  // The request may have waited long for scan_lock, so the cancel is checked before any work
  // begins.
  if (state.walk_cancelled(job.turn)) return std::unexpected(cancelled());
  {
    // The cache's first load sweeps what killed writers left, "partial.tmp" among it; it
    // must come before this scan writes one.
    auto c = state.cache.lock();
    if (!c.broken()) c->load();
  }

  Steady::time_point last_progress = Steady::now();
  const std::uint64_t now = state.now_seconds();
  std::int64_t walk_start = walk_start_now();
  const settings::Settings s = settings::load(state.data_dir());
  // The greatest age in seconds at which a partial scan is still resumed: 30 cache minutes give
  // 1800. A fresh scan can only lower it, while a network folder that isn't scanned fresh has no
  // limit, as walking it again is costly.
  std::uint64_t max_age = std::uint64_t{s.cache_minutes} * 60;
  if (job.fresh) {
    max_age = std::min(max_age, kFreshPartialAge);
  } else if (job.network) {
    max_age = std::numeric_limits<std::uint64_t>::max();
  }

  const std::string k = cache::key(job.root);
  std::optional<zelto_scan::TreeScan> resumed;
  std::uint64_t started_at = now;
  if (auto saved = find_partial(state, k)) {
    // A start time in the future, after the clock was set back, counts as age 0 instead of
    // wrapping to a huge number. As the comparison is strict, a limit of 0 resumes nothing.
    const std::uint64_t age = now > saved->second ? now - saved->second : 0;
    if (age < max_age) {
      resumed = std::move(saved->first);
      started_at = saved->second;
      // A resumed walk covers changes from its first start, not from now, so the start goes back
      // to the saved time: 1,000 s becomes 1,000,000,000,000 ns.
      walk_start = static_cast<std::int64_t>(started_at) * 1'000'000'000;
    }
  }
  // A partial file of this same root that wasn't resumed is of no more use; files of other roots
  // are left alone.
  if (!resumed && cache::partial_root(state.data_dir()) == k) cache::drop_partial(state.data_dir());

  std::optional<platform::IdleIoGuard> idle;
  idle.emplace();
  zelto_scan::TreeScan scan =
      resumed ? std::move(*resumed)
              : zelto_scan::TreeScan::create(
                    job.root,
                    zelto_scan::ScanOptions{s.exclude_under(job.root), std::nullopt, kNodeDepth});
  // The scan was moved out of the optional, but the optional itself still holds a value, so it
  // still tells whether this walk was resumed. A resumed scan with no entries yet isn't reported
  // as resumed.
  const bool had_entries = resumed && scan.tree.totals.dirs + scan.tree.totals.files > 0;
  if (had_entries) emit_progress(app, scan, true);

  Steady::time_point last_save = Steady::now();
  zelto_scan::Walker walker;
  auto walked = walker.run(scan, [&](const zelto_scan::TreeScan& at) {
    // Returning false stops the walk, which then gives a false value rather than an error.
    // Progress and partial saves are spaced by time, so their cost doesn't grow with the number of
    // entries.
    if (state.walk_cancelled(job.turn)) return false;
    if (Steady::now() - last_progress >= progress::kScanInterval) {
      emit_progress(app, at, had_entries);
      last_progress = Steady::now();
    }
    if (Steady::now() - last_save >= kPartialSaveInterval) {
      (void)cache::save_partial(state.data_dir(), at, started_at);
      last_save = Steady::now();
    }
    return true;
  });
  if (!walked) {
    idle.reset();
    return std::unexpected(walk_failed(job.root, walked.error()));
  }
  // The walk asks for a cancel only every few thousand entries: one that came after the
  // last of them was still pressed before the walk was done.
  if (!*walked || state.walk_cancelled(job.turn)) {
    (void)cache::save_partial(state.data_dir(), scan, started_at);
    {
      // The file was written first because the scan is moved away here. The next scan of this root
      // finds the slot before the file, and the file still serves when the slot is lost.
      auto slot = state.partial.lock();
      if (!slot.broken()) *slot = std::make_pair(std::move(scan), started_at);
    }
    idle.reset();
    return std::unexpected(cancelled());
  }

  zelto_scan::Finished done = zelto_scan::finish(std::move(scan));
  idle.reset();
  view::PhaseProgress phase(app);
  // The node count has to be read before done is moved into store_walk.
  phase.start(done.nodes.size());
  auto v =
      store_walk(state, WalkDone{job.root, std::move(done), started_at, walk_start, job.network},
                 [&](std::uint64_t d, std::uint64_t t) { phase(d, t); });
  // The partial file is dropped only after the view was built; if building fails, it remains for
  // another try.
  if (v && cache::partial_root(state.data_dir()) == k) cache::drop_partial(state.data_dir());
  return v;
}

std::int64_t walk_start_now() {
  // The coarse clock holds the time of the last tick, so it may lag the real time but not lead it.
  // The recorded start therefore errs only on the early side. 2 s and 5 ns give 2,000,000,005.
  timespec coarse{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &coarse);
  return std::int64_t{coarse.tv_sec} * 1'000'000'000 + coarse.tv_nsec;
}

ApiError walk_failed(const std::string& root, const std::error_code& ec) {
  // Its "not supported" would tell the user nothing.
  if (ec == std::errc::operation_not_supported) {
    return ApiError{"scan-virtual", zelto_base::path_text::lossy(root)};
  }
  return ApiError::io("scan-failed", ec);
}

// Takes over a finished walk. If the view can't be built, neither the cache nor the watch is
// touched. A failed cache write is ignored, because the user can still be shown the view.
std::expected<view::ScanView, ApiError> store_walk(AppState& state, WalkDone walk,
                                                   const view::Progress& progress) {
  zelto_scan::Finished& done = walk.done;
  auto built =
      view::build_with(walk.root, done.nodes, view::WalkTotals{done.dirs, done.files, done.errors},
                       state.rules(), progress);
  if (!built) return std::unexpected(ApiError{"scan-failed", built.error().detail});
  view::ScanView v = std::move(*built);
  // These are set before the cache write, so that the cached view carries the same scan time and
  // flags as the returned one.
  v.scanned_at = walk.scanned_at;
  v.fast = false;
  v.network = walk.network;
  {
    auto c = state.cache.lock();
    if (!c.broken()) (void)c->put(std::move(done.nodes), kNodeDepth, v);
  }
  // Called after the block above has released the cache lock, and with the start of the walk, so
  // that changes made while it ran are covered.
  state.sync_watch(watch::RootTime{cache::key(walk.root), walk.scanned_at, walk.since});
  return v;
}

std::expected<view::ScanView, ApiError> scan_folder(AppState& state, const AppHandle& app,
                                                    const ScanRequest& request) {
  // A relative or empty root would be read against the process's working folder, and an
  // empty key lies above every cached root, so that storing it would drop them all.
  if (!request.root.starts_with('/')) {
    return std::unexpected(ApiError{
        "scan-failed", "not an absolute path: " + zelto_base::path_text::lossy(request.root)});
  }
  // A fresh request overrides a peek, as it must not be answered from the cache.
  const bool peek_only = request.peek && !request.fresh;
  const std::uint64_t generation = state.next_scan_generation();
  // A peek ends with a cached or a placeholder view and never reaches full_scan, so it starts no
  // walk turn and its 0 is not used.
  const std::uint64_t turn = peek_only ? 0 : state.start_walk();
  const bool network = zelto_scan::volumes::is_network(request.root);

  std::optional<view::ScanView> found;
  if (!request.fresh) {
    ScanLookup lookup = state.cached_scan_for(request.root, generation);
    if (lookup.kind == ScanLookup::Kind::superseded) return std::unexpected(cancelled());
    if (lookup.kind == ScanLookup::Kind::view) {
      found = std::move(lookup.view);
    } else if (peek_only) {
      if (!is_folder(request.root)) {
        return std::unexpected(
            ApiError{"folder-missing", zelto_base::path_text::lossy(request.root)});
      }
      found = unknown_view(request.root, network);
    }
  }
  if (!found) {
    // Asked only when a walk is really needed: a cached network folder is answered without a
    // question. The caller repeats the request with network set to confirm.
    if (network && !request.network && settings::load(state.data_dir()).network_ask) {
      return std::unexpected(
          ApiError{"scan-network-confirm", zelto_base::path_text::lossy(request.root)});
    }
    auto scanned = full_scan(state, app, FullScan{request.root, turn, request.fresh, network});
    if (!scanned) return std::unexpected(scanned.error());
    found = std::move(*scanned);
  }
  std::optional<view::ScanView> shown;
  // A placeholder passes an empty view to show_if. When a newer request has come in, the answer is
  // "scan-cancelled", though a walk completed by then is already in the cache.
  if (!found->unknown) shown = *found;
  if (!state.show_if(generation, std::move(shown))) return std::unexpected(cancelled());
  return std::move(*found);
}

void add_scan_commands(CommandTable& table) {
  table.add(blocking_command("scan_folder", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto root = args.path("root");
    if (!root) return std::unexpected(root.error());
    ScanRequest request;
    request.root = std::move(*root);
    for (auto [wire, out] : {std::pair<const char*, bool*>{"fresh", &request.fresh},
                             {"fast", &request.fast},
                             {"network", &request.network},
                             {"peek", &request.peek}}) {
      // An argument of the wrong type fails the command, while an absent one leaves the default of
      // the request.
      auto v = args.opt<bool>(wire);
      if (!v) return std::unexpected(v.error());
      if (*v) *out = **v;
    }
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    // Only a pointer is kept, so the app handle must outlive the queued work.
    const AppHandle* app = &args.app();
    auto grants = args.app().registry.get<browse::AssetGrants>();
    return BlockingWork([state = *state, app, request, grants]() -> Outcome {
      auto v = scan_folder(*state, *app, request);
      if (!v) return fail(v.error());
      // The map's files may be shown at once (thumbnails of the list); a failed grant only
      // keeps previews away.
      if (grants) grants->grant_tree(request.root);
      Json j;
      view::to_json(j, *v);
      return reply(j);
    });
  }));
}

}  // namespace zelto_desktop_lib
