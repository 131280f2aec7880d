// The scan command: answers from the scan cache when it can, asks before reading a network
// volume, and otherwise walks the tree at idle disk priority (resuming a saved partial
// scan), classifies it, stores it in the cache and answers its view.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/command.hpp"
#include "zelto_desktop_lib/view/build.hpp"
#include "zelto_desktop_lib/view/records.hpp"

#include <zelto_scan/walk.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <system_error>

namespace zelto_desktop_lib {

class AppState;
class CommandTable;

struct ScanRequest {
  std::string root;
  bool fresh = true;     // missing counts as true
  bool fast = false;     // accepted; changes nothing here
  bool network = false;  // the user confirmed reading a network volume
  bool peek = false;     // with fresh false: only look in the cache
};

// What the full scan carries from the command.
struct FullScan {
  std::string root;
  std::uint64_t turn = 0;  // the scan counter value of this request
  bool fresh = true;
  bool network = false;  // the root lies on a network volume
};

// A partial scan older than this is not resumed by a fresh request.
inline constexpr std::uint64_t kFreshPartialAge = 600;
// How often a running walk saves its state.
inline constexpr std::chrono::seconds kPartialSaveInterval{30};

// The whole command, on the calling (blocking) thread.
std::expected<view::ScanView, ApiError> scan_folder(AppState& state, const AppHandle& app,
                                                    const ScanRequest& request);

// Walk, classify, store: holds the scan lock throughout.
std::expected<view::ScanView, ApiError> full_scan(AppState& state, const AppHandle& app,
                                                  const FullScan& job);

// What every walk of a root shares: the scan command's, an agent's and a scheduled run's.

// The start of a walk on the clock the kernel stamps file times from (the coarse one): nothing
// changed during the walk carries an earlier time, so the watch placed from it misses nothing.
std::int64_t walk_start_now();

// The error of a walk that failed at its root: "scan-virtual" for a virtual file system
// (/proc, /sys, ...), which the walk never enters, else "scan-failed".
ApiError walk_failed(const std::string& root, const std::error_code& ec);

// A finished walk, to be classified and stored.
struct WalkDone {
  std::string root;
  zelto_scan::Finished done;
  std::uint64_t scanned_at = 0;  // the time the scan is stored under
  std::int64_t since = 0;        // walk_start_now() at the start of the walk
  bool network = false;
};

// Classifies the walk, stores its tree and view in the cache and has the disk watch placed
// from the walk's start, so that what changed while it walked is marked.
std::expected<view::ScanView, ApiError> store_walk(AppState& state, WalkDone walk,
                                                   const view::Progress& progress = nullptr);

// scan_folder.
void add_scan_commands(CommandTable& table);

}  // namespace zelto_desktop_lib
