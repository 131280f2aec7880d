// The payloads of the progress and notice events, members in the order they are sent.
#pragma once

#include "zelto_desktop_lib/core/command.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::events {

inline constexpr std::string_view kWorkProgress = "work-progress";
inline constexpr std::string_view kShareProgress = "share-progress";
inline constexpr std::string_view kExportProgress = "export-progress";
inline constexpr std::string_view kScanProgress = "scan-progress";
inline constexpr std::string_view kScanPhase = "scan-phase";
inline constexpr std::string_view kDupProgress = "dup-progress";
inline constexpr std::string_view kListProgress = "list-progress";
inline constexpr std::string_view kMcpRan = "mcp-ran";

struct WorkProgress {
  std::string stage;  // "check", "run", "undo", "refresh", "update", "end"
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::string name;
  Json to_json() const;
};

struct ShareProgress {
  std::uint64_t files = 0;
  std::uint64_t bytes_hashed = 0;
  std::uint64_t total_bytes = 0;
  Json to_json() const;
};

struct ExportProgress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::string current;
  std::uint64_t bytes_done = 0;
  std::uint64_t bytes_total = 0;
  Json to_json() const;
};

struct ScanProgress {
  std::uint64_t dirs = 0;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  bool resumed = false;
  bool fast = false;
  Json to_json() const;
};

struct ScanPhase {
  std::string phase = "classify";
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  Json to_json() const;
};

struct DupProgress {
  std::string stage;  // "walk", "compare", "verify"
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t total = 0;
  Json to_json() const;
};

// Built as a free value, so its members come in name order; "undone" only after an undo.
struct McpRan {
  std::string client;
  std::uint64_t done = 0;
  std::string plan_id;
  std::string summary;
  std::optional<std::uint64_t> undone;
  Json to_json() const;
};

// Event names may hold only letters, digits and "-", "/", ":", "_".
bool valid_event_name(std::string_view name);

}  // namespace zelto_desktop_lib::events
