// The local MCP server's life: started, moved or stopped from the settings by apply, one
// accept thread per running server, one thread per admitted connection (at most 16).
#pragma once

#include "zelto_desktop_lib/core/command.hpp"
#include "zelto_desktop_lib/core/guarded.hpp"
#include "zelto_desktop_lib/mcp/records.hpp"

#include <zelto_platform/keychain.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zelto_desktop_lib::mcp {

inline constexpr std::size_t kMaxConnections = 16;
inline constexpr std::size_t kLogEntries = 40;
inline constexpr std::uint16_t kLowestPort = 1024;

using StopFlag = std::shared_ptr<std::atomic<bool>>;

// The server's slots of the application state, registered with the application.
class Server {
 public:
  struct Running {
    StopFlag stop;
    std::uint16_t port = 0;
  };

  // Each of the server's threads holds the server, so it outlives them.
  Server() = default;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::mutex slot_lock;  // held by apply for its whole run
  std::optional<Running> slot;
  Guarded<std::optional<std::string>> last_error;
  Guarded<std::optional<std::string>> token;  // what requests are compared against
  // Around every read-or-make of the keychain entry, so that two callers never make two.
  std::mutex keychain_lock;
  Guarded<std::deque<Activity>> log;  // oldest first, at most kLogEntries

  // Appends a call, dropping the oldest beyond kLogEntries; false when the lock is broken.
  bool record(const Activity& entry);
  std::vector<Activity> newest_first();

  // The token requests must carry; none while no token was loaded.
  std::optional<std::string> current_token();
};

// The keychain's token, or a new one stored there when there is none.
std::expected<std::string, std::string> stored_or_new_token(
    Server& server, zelto_platform::keychain::Keychain& keychain);

// Brings the server in line with the settings store. Never fails: problems end in the
// last error that status reports.
void apply(const AppHandle& app);

// The status as the settings screen shows it; reads the settings and the keychain.
Status status(const AppHandle& app);

}  // namespace zelto_desktop_lib::mcp
