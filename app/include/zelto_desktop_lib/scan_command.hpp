// The scan command: answers from the scan cache when it can, asks before reading a network
// volume, and otherwise walks the tree at idle disk priority (resuming a saved partial
// scan), classifies it, stores it in the cache and answers its view.
#pragma once

#include "zelto_desktop_lib/api_error.hpp"
#include "zelto_desktop_lib/command.hpp"
#include "zelto_desktop_lib/view/records.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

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

// scan_folder.
void add_scan_commands(CommandTable& table);

}  // namespace zelto_desktop_lib
