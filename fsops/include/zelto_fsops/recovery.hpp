// Crash recovery: the steps a stopped run left with "begin" as their last journal line,
// what the disk shows of each, and resolving them by completing or rolling back. Half-made
// copies are never deleted: they are parked in the holding folder beside them.
#pragma once

#include "zelto_fsops/error.hpp"
#include "zelto_fsops/journal.hpp"
#include "zelto_fsops/op.hpp"

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_fsops::recovery {

// How far an interrupted step got, read from the disk.
struct OpState {
  enum class Kind : std::uint8_t {
    NotStarted,  // nothing of the step is on disk
    Finished,    // the work is on disk; maybe its link is missing
    BothSides,   // a move across volumes was copying or deleting
    CopyOnly,    // a copy mode was copying; nothing is held yet
    HeldOnly,    // a copy mode had parked the original, the copy is missing
    CaseTemp,    // a case-only rename sits under its temporary name
    Unknown,     // the disk matches no stage of the step
    Unlinked,    // an undo took the step's link away and has moved nothing yet
  };
  Kind kind = Kind::NotStarted;
  bool needs_link = false;  // Finished: the step's link is still missing
  bool stub = false;        // Finished: an empty folder stands where that link belongs
  std::string reason;       // Unknown

  static OpState stage(Kind kind) {
    OpState s;
    s.kind = kind;
    return s;
  }
  static OpState finished(bool needs_link, bool stub) {
    return {Kind::Finished, needs_link, stub, {}};
  }
  static OpState unknown(std::string reason) { return {Kind::Unknown, false, false, reason}; }
};

// The variant's name; Finished with its fields: "Finished { needs_link: true, stub: false }".
std::string state_name(const OpState& state);

// The coarse state the user is shown.
enum class StepState : std::uint8_t { NotStarted, Partial, Finished };

inline constexpr std::array<zelto_base::record::Variant<StepState>, 3> kStepStates{{
    {StepState::NotStarted, "not_started"},
    {StepState::Partial, "partial"},
    {StepState::Finished, "finished"},
}};

StepState step_state(const OpState& state);
std::string_view step_state_name(StepState s);
void to_json(zelto_base::record::Json& j, const StepState& s);

struct InterruptedStep {
  std::string plan_id;
  std::uint64_t seq = 0;
  Op op;
  std::uint64_t at = 0;  // the time of the step's "begin" line (of its run, for an undo)
  StepState state = StepState::NotStarted;
  // The step was being undone: its state tells how far the reversal got, keeping finishes
  // the reversal and rolling back puts the run's result back.
  bool undo = false;
};

struct RecoverFailure {
  std::string plan_id;
  std::uint64_t seq = 0;
  std::string error;
};

struct RecoverReport {
  std::uint64_t kept = 0;         // completed: recorded "done" (an undo's: "undone")
  std::uint64_t rolled_back = 0;  // put back: recorded "aborted" (an undo's: "done")
  std::vector<RecoverFailure> failed;
};

// {"plan_id","seq","error"} and {"kept","rolled_back","failed"}.
void to_json(zelto_base::record::Json& j, const RecoverFailure& f);
void to_json(zelto_base::record::Json& j, const RecoverReport& r);

// The last line of every step (plan id, seq), in the order those lines stand in the file.
std::vector<journal::JournalLine> open_steps(const std::vector<journal::JournalLine>& lines);

// What the disk shows of the step of `line` (a "begin" line; see classify_undo for an
// "undoing" one). Relocations and replace-with-link operations
// are judged by their absolute paths, renames by their paths as written; "exists" never
// follows a final link.
OpState classify(const journal::JournalLine& line);

// Moves a half-made copy aside, into <its folder>/.zelto-hold/<plan>-<seq>-partial (or
// -partial-2 ... -partial-100 when taken), under its own name. Answers where it went.
std::expected<Path, Error> park_partial(const Path& path, std::string_view plan_id,
                                        std::uint64_t seq);

// Finishes a step whose work is on disk: with `clear`, the empty folder at `link_path`
// goes first ("폴더가 아닙니다: {}" when it is not a folder); with `link`, the link to
// `target` is made (its missing parents created, the target must exist).
std::expected<void, Error> complete_link(bool clear, bool link, const Path& link_path,
                                         const Path& target);

}  // namespace zelto_fsops::recovery
