// Emptying chosen items of the holding area into the system Trash. The plans that relied on
// an item are recorded as pending before the item goes and as emptied once it has gone, so
// a crash in between never leaves a plan undoable whose originals are in the Trash, and a
// Trash that fails leaves its plans undoable. While an item goes its plans are held, so no
// run or undo of them overlaps it; an item whose plan is busy stays and is reported.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"

#include <zelto_base/record.hpp>
#include <zelto_platform/trash.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace zelto_desktop_lib::hold {

// The reply of hold_trash: {"done","bytes","stopped","failed"}.
struct Trashed {
  std::uint64_t done = 0;           // items moved to the Trash
  std::uint64_t bytes = 0;          // their listed sizes, summed
  bool stopped = false;             // the Trash was interrupted; the rest were not tried
  std::vector<std::string> failed;  // "<path>: <error>" per item that stayed
};
void to_json(zelto_base::record::Json& j, const Trashed& t);

// Sends the listed items named by `paths` (compared by components; one named twice is
// tried twice) to `bin`, in request order, with the disk watch quiet over them and the
// scan cache brought up to date afterwards. A path the listing does not hold refuses the
// whole call with "hold-unknown" before anything moves.
std::expected<Trashed, ApiError> trash(AppState& state, zelto_platform::trash::Trash& bin,
                                       const std::vector<std::string>& paths);

// hold_list and hold_trash (both blocking).
void add_hold_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::hold
