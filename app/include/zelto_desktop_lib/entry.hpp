// Process entry: the helper modes chosen by the first argument, and the desktop application.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelto_desktop_lib {

// Runs the helper mode named by the first argument and returns its exit code; returns
// nothing when the list is empty or its first element names no helper mode.
std::optional<int> helper(const std::vector<std::string>& args);

// The desktop application's start-up and event loop; returns the process exit code.
int run();

}  // namespace zelto_desktop_lib
