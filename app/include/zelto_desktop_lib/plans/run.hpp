// Running and undoing plans as the application does it: around every call of the engine
// the plan is held against other work on it, the disk watch is kept quiet over its paths,
// the scan cache is brought up to date afterwards, and "work-progress" reports check,
// run, undo and end. execute and undo_now also serve the MCP tools that run and undo.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/core/progress.hpp"

#include <zelto_fsops/fs_error.hpp>
#include <zelto_fsops/plan.hpp>
#include <zelto_fsops/progress.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib {

// The reply of run_plan: {"plan_id", "done"}.
struct RunReply {
  std::string plan_id;
  std::uint64_t done = 0;
};
void to_json(zelto_base::record::Json& j, const RunReply& r);

// An engine error at the command boundary: "err-generic" with its text.
ApiError api_error(const zelto_fsops::FsError& e);

// The executor's progress callback: each report to the sink (check, run, undo), the first
// and last step always, the others at most every 50 ms.
zelto_fsops::ProgressFn progress_sink(progress::Sink& sink);

// Runs a plan and answers the number of operations done. Refused before anything else
// happens when the id is not ^[A-Za-z0-9_-]{1,128}$ or the plan is already being run,
// undone or recovered. Counts as running work (AppState::busy) throughout; emits "end"
// after the work, also after a failed one.
std::expected<std::uint64_t, ApiError> execute(
    AppState& state, const zelto_fsops::Plan& plan,
    const progress::AppSlot& slot = progress::app_slot());

// Undoes every undoable step of a plan and answers how many. A plan recorded in
// emptied.json is refused with "hold-emptied" and nothing else happens. Counts as running
// work; emits "end" after the work.
std::expected<std::uint64_t, ApiError> undo_now(
    AppState& state, std::string_view plan_id,
    const progress::AppSlot& slot = progress::app_slot());

// Undoes the chosen steps of a plan, without progress events and without counting as
// running work; the cache is refreshed only after a success.
std::expected<std::uint64_t, ApiError> undo_steps(AppState& state, std::string_view plan_id,
                                                  const std::vector<std::uint64_t>& seqs);

namespace plans {
// run_plan, undo_plan and undo_ops (blocking).
void add_run_commands(CommandTable& table);
}  // namespace plans

}  // namespace zelto_desktop_lib
