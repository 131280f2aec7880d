// The work history: the plans that were run and the steps of one of them, read back from
// the journal on every call, with the emptied-plans record and the plan notes joined in.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/plans/note.hpp"
#include "zelto_desktop_lib/plans/records.hpp"

#include <zelto_fsops/journal.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib {

namespace plans {

// One plan of the history.
struct HistoryItem {
  std::string plan_id;
  std::uint64_t at = 0;   // the newest time of any of the plan's lines
  std::uint64_t ops = 0;  // steps with at least one "done" line
  OpView first;           // the done step with the lowest number, index 0, bytes 0
  bool can_undo = false;  // some step's last line is "done", and the plan is not emptied
  bool emptied = false;   // its set-aside originals went to the Trash
  std::optional<std::string> source;   // from the plan's note
  std::optional<std::string> client;   // from the plan's note
  std::optional<std::string> summary;  // the note's summary when not empty
};

void to_json(zelto_base::record::Json& j, const HistoryItem& item);

// Newest "at" first; equal times by plan id, greatest bytes first. Stable.
void sort_history(std::vector<HistoryItem>& items);

// The plans of the journal that have a done step, ordered, cut to `limit`; emptied,
// source, client and summary are left for the caller to fill. The journal is read once,
// and only the kept plans' first steps are decoded in full.
std::expected<std::vector<HistoryItem>, zelto_fsops::Error> history(
    const zelto_fsops::journal::Journal& journal, std::size_t limit);

// Fills in what the emptied-plans record and the notes say of each item.
void complete(std::vector<HistoryItem>& items, const std::set<std::string>& emptied,
              const Notes& notes);

// One step of a plan as history_ops lists it.
struct StepRow {
  std::uint64_t seq = 0;
  OpView op;            // index = seq, bytes 0
  bool undone = false;  // not among the plan's undoable steps
};

void to_json(zelto_base::record::Json& j, const StepRow& row);

// The plan's steps that have a "done" line, each from its first such line, by step number;
// `undone` when the step's last line is not "done" (the journal's undoable rule). An
// unknown plan has none.
std::expected<std::vector<StepRow>, zelto_fsops::Error> history_steps(
    const zelto_fsops::journal::Journal& journal, std::string_view plan_id);

void add_history_commands(CommandTable& table);

}  // namespace plans

// The history of the state's journal, at most `limit` plans, newest first (the interface
// asks 50, the MCP history tool 20). Fails as "err-generic" when the journal folder cannot
// be made or the journal cannot be read; a missing journal has no plans.
std::expected<std::vector<plans::HistoryItem>, ApiError> history_items(const AppState& state,
                                                                       std::size_t limit);

// The steps of one plan of the state's journal (history_ops).
std::expected<std::vector<plans::StepRow>, ApiError> history_ops(const AppState& state,
                                                                 std::string_view plan_id);

// Orders step rows by step number, ascending. Stable.
void sort_ops_by_seq(std::vector<plans::StepRow>& rows);

}  // namespace zelto_desktop_lib
