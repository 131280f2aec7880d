// The plans whose set-aside items were sent to the Trash ("emptied.json" in the data
// folder: a compact JSON array of their identifiers in ascending byte order). Such a plan
// can no longer be undone as a whole. The record only grows.
#pragma once

#include "zelto_desktop_lib/app_state.hpp"

#include <expected>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zelto_desktop_lib::hold {

inline constexpr std::string_view kEmptiedStore = "emptied.json";

// The recorded identifiers; a store that is missing or cannot be read or parsed counts as
// empty. Never fails.
std::set<std::string> load_emptied(const std::filesystem::path& data_dir);

// Adds the identifiers, under the state's emptied_lock, through the atomic store writer;
// an empty list touches nothing. A store that could not be read is kept as
// "emptied.json.bad" before the new one replaces it.
std::expected<void, std::error_code> mark_emptied(AppState& state,
                                                  const std::vector<std::string>& ids);

}  // namespace zelto_desktop_lib::hold
