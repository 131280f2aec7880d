// The engine's entry point: runs plans, undoes them and resolves what a crash left open,
// recording every step in the journal before and after its file work.
//
// An Executor holds only its journal (and the check's options), so callers build one per
// request. Every call runs on the caller's thread, blocks it until done, and reports
// progress through the callback on that thread. The engine takes no lock: keeping two
// runs, undos or recoveries of one plan apart is the caller's business; recovery asks the
// caller, through a PlanFilter, which plans it may touch.
#pragma once

#include "zelto_fsops/check/check.hpp"
#include "zelto_fsops/fs_error.hpp"
#include "zelto_fsops/journal.hpp"
#include "zelto_fsops/plan.hpp"
#include "zelto_fsops/progress.hpp"
#include "zelto_fsops/recovery.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <string_view>
#include <vector>

namespace zelto_fsops {

class Executor {
 public:
  // Asked once per plan that has unfinished steps, before recovery looks at them: true
  // when recovery may work on the plan's steps (the caller may then hold that plan for
  // itself until the call returns); false leaves every step of the plan alone, as a plan
  // still running must be.
  using PlanFilter = std::function<bool(std::string_view plan_id)>;

  explicit Executor(journal::Journal journal, check::Options options = {})
      : journal_(std::move(journal)), options_(std::move(options)) {}

  const journal::Journal& journal() const { return journal_; }

  // Runs the plan: reports Check, refuses the whole plan (Blocked) when the pre-flight
  // check finds any issue, then for each operation in order reports Run, journals
  // "begin", does the file work and journals "done". The first failure ends the run
  // (OpFailed, CopyDiffers or Journal) and leaves that step's last line "begin". A plan
  // id that could not name a holding folder (not ^[A-Za-z0-9_-]{1,128}$) is refused as a
  // journal error before anything is journaled. Answers the number of operations run.
  std::expected<std::uint64_t, FsError> run_with(const Plan& plan,
                                                 const ProgressFn& progress) const;

  // Undoes every finished, not yet undone step of the plan, newest first, reporting Undo
  // before each, journaling "undoing" once its checks pass and before the disk is touched,
  // and "undone" once the reversal is whole. NothingToUndo when there is none; the first
  // failing reversal ends the call (OpFailed with the step's seq), the steps undone before
  // it stay undone. A reversal that failed before changing anything leaves its step "done";
  // one that got midway leaves it "undoing", for recovery.
  std::expected<std::uint64_t, FsError> undo_with(std::string_view plan_id,
                                                  const ProgressFn& progress) const;

  // The same for the chosen steps only (numbers that are not undoable are ignored), with
  // no reports.
  std::expected<std::uint64_t, FsError> undo_ops(std::string_view plan_id,
                                                 const std::vector<std::uint64_t>& seqs) const;

  // The steps whose last line is "begin" or "undoing", in journal order, with what the disk
  // shows of each. Changes nothing.
  std::expected<std::vector<recovery::InterruptedStep>, FsError> interrupted(
      const PlanFilter& take = {}) const;

  // Resolves every interrupted step, the most recently begun first: with `keep`, steps
  // found finished are completed and journaled "done"; every other step is rolled back
  // and journaled "aborted". An undo cut short is finished and journaled "undone" with
  // `keep`, else put back to the run's result and journaled "done" again. A step that
  // cannot be resolved is reported in `failed` and stays open. Only a journal that cannot
  // be read or written fails the call.
  std::expected<recovery::RecoverReport, FsError> recover(bool keep,
                                                          const PlanFilter& take = {}) const;

 private:
  std::expected<std::uint64_t, FsError> undo_each(std::string_view plan_id,
                                                  const std::vector<journal::JournalLine>& lines,
                                                  const ProgressFn& progress) const;
  // The last lines of the steps left "begin" that the filter lets recovery touch.
  std::expected<std::vector<journal::JournalLine>, FsError> open_begins(
      const PlanFilter& take) const;

  journal::Journal journal_;
  check::Options options_;
};

}  // namespace zelto_fsops
