#include "../recovery/reversal.hpp"
#include "steps.hpp"
#include "zelto_fsops/executor.hpp"

#include <algorithm>

namespace zelto_fsops {

using namespace steps;
using journal::JournalLine;
using journal::Phase;

std::expected<std::uint64_t, FsError> Executor::undo_each(std::string_view plan_id,
                                                          const std::vector<JournalLine>& lines,
                                                          const ProgressFn& progress) const {
  if (lines.empty()) return std::unexpected(FsError{FsError::NothingToUndo{std::string(plan_id)}});
  const std::uint64_t total = lines.size();
  std::uint64_t count = 0;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (progress) progress({Progress::Kind::Undo, count, total, source(it->op)});
    // The step's own lines, "at" included, but for their phase: "undoing" before the disk is
    // touched, so that a reversal cut short is found by recovery, and "undone" once whole.
    const auto with = [&](Phase phase) {
      JournalLine line = *it;
      line.phase = phase;
      return line;
    };
    if (auto r = recovery::detail::ready_to_undo(*it); !r) {
      return std::unexpected(op_failed(it->seq, r.error()));
    }
    if (auto r = journal_.append(with(Phase::Undoing)); !r) {
      return std::unexpected(journal_failed(r.error()));
    }
    if (auto r = recovery::detail::finish_undo(*it, {}); !r) {
      // A reversal that failed before it changed anything leaves the step done, to be tried
      // again; one that got midway is recovery's to resolve.
      if (recovery::detail::classify_undo(*it).kind == recovery::OpState::Kind::NotStarted) {
        recovery::detail::drop_staging(*it);
        if (auto w = journal_.append(with(Phase::Done)); !w) {
          return std::unexpected(journal_failed(w.error()));
        }
      }
      return std::unexpected(op_failed(it->seq, r.error()));
    }
    ops::remove_made(it->made);
    if (auto r = journal_.append(with(Phase::Undone)); !r) {
      return std::unexpected(journal_failed(r.error()));
    }
    ++count;
  }
  return count;
}

std::expected<std::uint64_t, FsError> Executor::undo_with(std::string_view plan_id,
                                                          const ProgressFn& progress) const {
  auto lines = journal_.undoable(plan_id);
  if (!lines) return std::unexpected(journal_failed(lines.error()));
  return undo_each(plan_id, *lines, progress);
}

std::expected<std::uint64_t, FsError> Executor::undo_ops(
    std::string_view plan_id, const std::vector<std::uint64_t>& seqs) const {
  auto lines = journal_.undoable(plan_id);
  if (!lines) return std::unexpected(journal_failed(lines.error()));
  std::erase_if(*lines, [&](const JournalLine& line) {
    return std::find(seqs.begin(), seqs.end(), line.seq) == seqs.end();
  });
  return undo_each(plan_id, *lines, {});
}

}  // namespace zelto_fsops
