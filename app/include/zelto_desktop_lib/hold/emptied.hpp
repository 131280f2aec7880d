// The plans whose set-aside items were sent to the Trash ("emptied.json" in the data
// folder: a compact JSON array of their identifiers in ascending byte order). Such a plan
// can no longer be undone as a whole. The record only grows.
//
// An item on its way to the Trash is first recorded as pending ("emptied-pending.json":
// its path and its plans), and its plans count as emptied only once the item is gone
// from its place: a crash between the Trash and the record is covered, and a Trash that
// fails leaves its plans undoable.
#pragma once

#include "zelto_desktop_lib/core/app_state.hpp"

#include <expected>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zelto_desktop_lib::hold {

inline constexpr std::string_view kEmptiedStore = "emptied.json";
inline constexpr std::string_view kPendingStore = "emptied-pending.json";

// The recorded identifiers, and those of pending items no longer in their place; a store
// that is missing or cannot be read or parsed counts as empty. Never fails.
std::set<std::string> load_emptied(const std::filesystem::path& data_dir);

// Adds the identifiers, under the state's emptied_lock, through the atomic store writer;
// an empty list touches nothing. A store that could not be read is kept as
// "emptied.json.bad" before the new one replaces it.
std::expected<void, std::error_code> mark_emptied(AppState& state,
                                                  const std::vector<std::string>& ids);

// Records an item (a path of UTF-8 text) and its plans as pending before it goes to the
// Trash; nothing is recorded for an item without plans.
std::expected<void, std::error_code> begin_emptying(AppState& state,
                                                    const std::filesystem::path& item,
                                                    const std::vector<std::string>& plans);
// After the Trash answered: `moved`, or an item gone from its place all the same, records
// the plans as emptied; either way the pending record of the item goes (the store file
// with the last one).
std::expected<void, std::error_code> end_emptying(AppState& state,
                                                  const std::filesystem::path& item,
                                                  const std::vector<std::string>& plans,
                                                  bool moved);

}  // namespace zelto_desktop_lib::hold
