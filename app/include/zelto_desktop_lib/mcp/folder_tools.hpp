// The MCP tools over saved scans: find_folders searches every saved node list by name, and
// scan_folder sums up one folder, reading it in a background job when no saved scan has it.
#pragma once

#include "zelto_desktop_lib/core/guarded.hpp"
#include "zelto_desktop_lib/mcp/tools.hpp"
#include "zelto_desktop_lib/view/records.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zelto_desktop_lib::mcp {

inline constexpr std::uint64_t kDefaultFindLimit = 20;
inline constexpr std::uint64_t kMaxFindLimit = 100;
inline constexpr std::chrono::seconds kJobWait{20};
inline constexpr std::chrono::milliseconds kJobPoll{200};
inline constexpr std::uint64_t kPublishEvery = 4096;  // entries between counter updates

// One background scan for an MCP client, shared by the state's slot, its thread and the
// calls that follow it. The counters are written by the job alone.
struct ScanJob {
  explicit ScanJob(std::string r) : root(std::move(r)) {}

  std::string root;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> dirs{0};
  std::atomic<std::uint64_t> files{0};
  std::atomic<std::uint64_t> bytes{0};
  // None while the job runs; then the view or the error text, taken out by one call.
  Guarded<std::optional<std::variant<view::ScanView, std::string>>> result;
};

ToolOutcome find_folders(const Context& ctx, const nlohmann::json& arguments);
ToolOutcome scan_folder(const Context& ctx, const nlohmann::json& arguments);

// The summary reply of a view, as scan_folder answers it.
nlohmann::json summary_of(const view::ScanView& view, bool from_saved_result);

}  // namespace zelto_desktop_lib::mcp
