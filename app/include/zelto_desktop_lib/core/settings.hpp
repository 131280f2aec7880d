// The user's settings: the store "settings.json" in the data directory, read afresh at
// every use, and the view of them that the settings screen receives.
#pragma once

#include "zelto_desktop_lib/core/command.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace zelto_desktop_lib {
class CommandTable;
}  // namespace zelto_desktop_lib

namespace zelto_desktop_lib::settings {

inline constexpr std::uint32_t kMinCacheMinutes = 1;
inline constexpr std::uint32_t kMaxCacheMinutes = 10080;
inline constexpr std::uint16_t kDefaultMcpPort = 39300;
inline constexpr std::uint32_t kRevision = 2;
inline constexpr const char* kFileName = "settings.json";
// Far above any real list of exclusions; a larger file is not read, and not written.
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

struct Settings {
  std::uint32_t cache_minutes = 1440;
  bool tray = true;
  bool watch = true;
  bool mcp_enabled = false;
  std::uint16_t mcp_port = kDefaultMcpPort;
  std::vector<std::string> exclude;
  bool network_ask = true;
  std::uint32_t rev = kRevision;

  // The exclude entries strictly inside `root`, compared component by component.
  std::vector<std::string> exclude_under(const std::filesystem::path& root) const;

  bool operator==(const Settings&) const = default;
};

// What the settings screen shows; the MCP members are not part of it.
struct View {
  std::uint32_t cache_minutes = 0;
  std::uint64_t cache_entries = 0;
  bool tray = true;
  bool watch = true;
  std::vector<std::string> exclude;
  bool network_ask = true;

  Json to_json() const;
};

View view_of(const Settings& s, std::uint64_t cache_entries);

// The file's text: members in file order, two-space indent, no final line break.
std::string to_text(const Settings& s);

// Reads the store; anything missing, unreadable or malformed gives the defaults.
Settings load(const std::filesystem::path& data_dir);

// Normalises and writes the store (temporary file, sync, rename). A file that cannot be
// read is first moved aside to "settings.json.bad". Answers the settings as written.
std::expected<Settings, std::error_code> save(const std::filesystem::path& data_dir,
                                              const Settings& s);

// settings_get and settings_save.
void add_settings_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::settings
