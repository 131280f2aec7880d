// One running instance per user: a lock file and a Unix socket in the runtime folder. A
// second launch asks the first to bring its window forward and then ends.
#pragma once

#include <zelto_base/unique_fd.hpp>

#include <expected>
#include <filesystem>
#include <string>
#include <variant>

namespace zelto_desktop_lib::shell {

// The per-user runtime folder: $XDG_RUNTIME_DIR/zelto, else /tmp/zelto-<uid>, made with
// mode 0700 and refused when someone else owns it.
std::expected<std::filesystem::path, std::string> runtime_dir();

class InstanceGuard {
 public:
  // This process is the first: it holds the lock and listens on the socket.
  struct First {
    zelto_base::UniqueFd lock;
    zelto_base::UniqueFd listener;
  };
  // Another instance runs and has been asked to show its window.
  struct Handed {};

  static std::expected<std::variant<First, Handed>, std::string> acquire(
      const std::filesystem::path& dir);
};

// Reads and drops one request from an accepted connection on the listener; true when a
// second launch asked for the window.
bool take_request(int listener);

}  // namespace zelto_desktop_lib::shell
