// Installing a verified package: the package is the new executable, written beside the
// running one and renamed over it, and the program then starts it in its own place.
#pragma once

#include "zelto_desktop_lib/core/app_state.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::update {

// Work that an install must not cut short: plan runs and undos, recovery, scans and
// scheduled tidy-ups. Only tries the locks, never waits.
bool busy(AppState& state);

// The running executable's real path (links resolved).
std::expected<std::filesystem::path, std::string> running_executable();

// Whether this user may replace files in the folder of `executable`.
bool can_replace(const std::filesystem::path& executable);

// Writes `package` to a new file beside `executable`, syncs it, makes it 0755 and renames
// it over `executable`, so that the path always holds one whole program. Leftovers of an
// earlier install that was cut short are removed first.
std::expected<void, std::string> install_over(const std::filesystem::path& executable,
                                              std::string_view package);

// Removes the ".zelto-update-<pid>" files in `dir` that a killed install left: those of
// no running process, and this process's own. Without `dir`: beside
// the running executable, when this user may replace it.
void remove_leftovers(const std::filesystem::path& dir);
void remove_leftovers();

// Replaces this process by `executable` with the arguments it was started with. Returns
// only on failure.
std::string restart(const std::filesystem::path& executable);

}  // namespace zelto_desktop_lib::update
