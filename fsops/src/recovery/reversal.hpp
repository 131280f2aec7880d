// Undoing one finished step, in stages that each leave the disk in a state classify_undo
// can read back: the normal undo drives a step from NotStarted to Finished, recovery after
// a cut-short undo either finishes the reversal the same way or puts the run's result back.
#pragma once

#include "zelto_fsops/journal.hpp"
#include "zelto_fsops/recovery.hpp"

#include <expected>

namespace zelto_fsops::recovery::detail {

using Done = std::expected<void, Error>;

// What the disk shows of a step being undone (its "undoing" or "done" line): NotStarted
// while the run's result stands untouched, Finished once the reversal is whole, and between
// them Unlinked (the step's link is gone, nothing moved yet), BothSides (a move back across
// volumes is midway), CopyOnly (a copy mode's original is back, its copy not yet removed)
// or CaseTemp (a case-only rename back sits under its temporary name).
OpState classify_undo(const journal::JournalLine& line);

// What must hold before an undo begins: the checks of the reversal, with its texts (a link
// the user pointed elsewhere is left alone: "링크가 다른 곳을 가리킵니다: {}"). Touches
// nothing.
Done ready_to_undo(const journal::JournalLine& line);

// From `state`, the rest of the reversal.
Done finish_undo(const journal::JournalLine& line, const OpState& state);

// From `state`, back to the run's result.
Done redo(const journal::JournalLine& line, const OpState& state);

// Removes staging copies of our own (move_temp) beside the step's paths.
void drop_staging(const journal::JournalLine& line);

}  // namespace zelto_fsops::recovery::detail
