// Where the program keeps its stores: ZELTO_DATA_DIR when set, else the XDG data folder,
// else a private per-user folder for this session.
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::data_dir {

// What the rule reads from the process, so that tests can hand in their own.
struct Environment {
  std::function<std::optional<std::string>(std::string_view name)> var;
  uid_t uid = 0;
};

Environment process_environment();

// The folder ZELTO_DATA_DIR names, taken as its bytes; none when it is unset or empty.
// Only an override in use runs an instance of its own, without the single-instance guard.
std::optional<std::filesystem::path> override_of(const Environment& env);

// The data directory. Only the last fallback, "zelto-<uid>" in the temporary folder, is
// created here (0700), and it is refused when it is not a folder this user owns; the
// other choices are created by the stores when they first write.
std::expected<std::filesystem::path, std::string> resolve(const Environment& env);

}  // namespace zelto_desktop_lib::data_dir
