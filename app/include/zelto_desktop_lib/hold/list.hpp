// The holding area: everything tidying set aside instead of deleting, rebuilt on every call
// from the disk and the journal. Batch folders in the holding folders' "duplicates" and
// "rebuildable", the engine's `.zelto-hold/<plan>-<step>` folders of finished steps, the
// stamp folders in libraries' "_dead-links" and what rolled-back steps set aside.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"

#include <zelto_base/record.hpp>
#include <zelto_fsops/journal.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::hold {

// The kinds of item, in listing order.
enum class Area : std::uint8_t { Duplicates, Rebuildable, Originals, DeadLinks, Partial };

inline constexpr std::array<zelto_base::record::Variant<Area>, 5> kAreas{{
    {Area::Duplicates, "duplicates"},
    {Area::Rebuildable, "rebuildable"},
    {Area::Originals, "originals"},
    {Area::DeadLinks, "dead_links"},
    {Area::Partial, "partial"},
}};

std::string_view area_name(Area a);

struct Entry {
  std::filesystem::path path;  // always a folder
  Area area = Area::Duplicates;
  std::uint64_t bytes = 0;         // apparent size of every file in its tree
  std::uint64_t at = 0;            // its own modification time, seconds since 1970; 0 unknown
  std::vector<std::string> plans;  // plans with a done step that recorded a path inside it
};

// {"path","area","bytes","at","plans"}; fails for a path that is not UTF-8.
std::expected<zelto_base::record::Json, std::string> write_json(const Entry& e);

// The folders directly inside `folder` (links not followed), in the system's order; a
// folder that cannot be listed has none.
std::vector<std::filesystem::path> subfolders(const std::filesystem::path& folder);

// By area, then newest first, then path by components; stable.
void sort_entries(std::vector<Entry>& entries);

// The listing, in listing order. An item whose path is not UTF-8 cannot be shown or named
// in a reply: it is left out with a line on stderr, so the others can still be emptied.
std::vector<Entry> list(const std::vector<std::string>& holding_folders,
                        const std::vector<zelto_fsops::journal::JournalLine>& lines,
                        const std::vector<std::string>& libraries);

}  // namespace zelto_desktop_lib::hold

namespace zelto_desktop_lib {

// The listing of this machine: the journal of the data folder (its folder created when
// missing), the holding folders of every mounted volume and the schedules' libraries.
// Fails as "err-generic" when the journal cannot be opened.
std::expected<std::vector<hold::Entry>, ApiError> hold_entries(const AppState& state);

}  // namespace zelto_desktop_lib
