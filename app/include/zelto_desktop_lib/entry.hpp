// Process entry: the helper modes chosen by the first argument, and the desktop application.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelto_desktop_lib {

// Runs the helper mode named by the first argument and returns its exit code; returns
// nothing when the list is empty or its first element names no helper mode. No helper mode
// loads the window's libraries.
std::optional<int> helper(const std::vector<std::string>& args);

// The desktop application: loads the shell (GTK, WebKitGTK, the tray), a shared object
// carried inside the executable as `shell_image`, and runs its start-up and event loop.
// Returns the process exit code, 101 when the shell cannot be loaded.
int run(std::span<const std::byte> shell_image);

}  // namespace zelto_desktop_lib
