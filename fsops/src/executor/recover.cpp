#include "../recovery/resolve.hpp"
#include "../recovery/reversal.hpp"
#include "steps.hpp"
#include "zelto_fsops/executor.hpp"

#include <set>

namespace zelto_fsops {

using namespace steps;
using journal::JournalLine;
using journal::Phase;
using recovery::OpState;

namespace {

// Steps left midway: a run's "begin" or an undo's "undoing" as their last line.
std::vector<JournalLine> begins_of(const std::vector<JournalLine>& lines) {
  std::vector<JournalLine> out = recovery::open_steps(lines);
  std::erase_if(out, [](const JournalLine& l) {
    return l.phase != Phase::Begin && l.phase != Phase::Undoing;
  });
  return out;
}

OpState state_of(const JournalLine& line) {
  if (line.phase == Phase::Undoing) return recovery::detail::classify_undo(line);
  return recovery::classify(line);
}

// An undo cut short: finished (keep) or put back to the run's result; the line that ends it
// is the step's own line with its new phase.
std::expected<JournalLine, std::string> resolve_undo(const JournalLine& undoing,
                                                     const OpState& state, bool keep) {
  if (state.kind == OpState::Kind::Unknown) return std::unexpected(state.reason);
  JournalLine line = undoing;
  if (keep) {
    if (auto r = recovery::detail::finish_undo(undoing, state); !r) {
      return std::unexpected(r.error().message);
    }
    ops::remove_made(undoing.made);
    line.phase = Phase::Undone;
  } else {
    if (auto r = recovery::detail::redo(undoing, state); !r) {
      return std::unexpected(r.error().message);
    }
    line.phase = Phase::Done;
  }
  recovery::detail::drop_staging(undoing);
  return line;
}

// A line recovery appends for a step: the begin line's plan, step and operation, stamped now.
JournalLine resolved(const JournalLine& begin, Phase phase, std::optional<Path> hold,
                     std::vector<Path> made) {
  JournalLine line = JournalLine::make(begin.plan_id, begin.seq, begin.op, phase, std::move(hold));
  line.made = std::move(made);
  return line;
}

// The hold a finished copying step records, as a run's "done" line would.
std::optional<Path> done_hold(const JournalLine& begin) {
  const auto* r = std::get_if<Relocate>(&begin.op);
  if (r == nullptr || !copies(r->mode)) return std::nullopt;
  auto src = ops::absolute(r->src);
  if (!src) return std::nullopt;
  auto hold = ops::hold_path(*src, begin.plan_id, begin.seq);
  if (!hold) return std::nullopt;
  return *hold;
}

}  // namespace

std::expected<std::vector<JournalLine>, FsError> Executor::open_begins(
    const PlanFilter& take) const {
  auto lines = journal_.lines();
  if (!lines) return std::unexpected(journal_failed(lines.error()));
  auto begins = begins_of(*lines);
  if (!take || begins.empty()) return begins;
  // The filter may hold the plans it lets through, so that no run of them starts meanwhile;
  // what the journal says of them is read again once they are held, since a run that
  // ended in between has finished its steps.
  std::set<std::string, std::less<>> taken;
  for (const auto& line : begins) {
    if (!taken.contains(line.plan_id) && take(line.plan_id)) taken.insert(line.plan_id);
  }
  if (taken.empty()) return std::vector<JournalLine>{};
  lines = journal_.lines();
  if (!lines) return std::unexpected(journal_failed(lines.error()));
  begins = begins_of(*lines);
  std::erase_if(begins, [&](const JournalLine& l) { return !taken.contains(l.plan_id); });
  return begins;
}

std::expected<std::vector<recovery::InterruptedStep>, FsError> Executor::interrupted(
    const PlanFilter& take) const {
  auto begins = open_begins(take);
  if (!begins) return std::unexpected(begins.error());
  std::vector<recovery::InterruptedStep> out;
  out.reserve(begins->size());
  for (auto& line : *begins) {
    const auto state = recovery::step_state(state_of(line));
    const bool undo = line.phase == Phase::Undoing;
    out.push_back({std::move(line.plan_id), line.seq, std::move(line.op), line.at, state, undo});
  }
  return out;
}

std::expected<recovery::RecoverReport, FsError> Executor::recover(bool keep,
                                                                  const PlanFilter& take) const {
  auto begins = open_begins(take);
  if (!begins) return std::unexpected(begins.error());
  recovery::RecoverReport report;
  for (auto it = begins->rbegin(); it != begins->rend(); ++it) {
    const JournalLine& begin = *it;
    const OpState state = state_of(begin);
    std::optional<JournalLine> line;
    std::optional<std::string> failure;
    if (begin.phase == Phase::Undoing) {
      auto resolved_undo = resolve_undo(begin, state, keep);
      if (resolved_undo) {
        line = std::move(*resolved_undo);
      } else {
        failure = std::move(resolved_undo.error());
      }
    } else if (state.kind == OpState::Kind::NotStarted) {
      ops::remove_made(begin.made);
      line = resolved(begin, Phase::Aborted, std::nullopt, {});
    } else if (state.kind == OpState::Kind::Finished && keep) {
      if (auto r = recovery::detail::complete(begin, state); r) {
        line = resolved(begin, Phase::Done, done_hold(begin), begin.made);
      } else {
        failure = r.error().message;
      }
    } else if (state.kind == OpState::Kind::Unknown) {
      failure = state.reason;
    } else if (auto parked = recovery::detail::roll_back(begin, state); parked) {
      ops::remove_made(begin.made);
      line = resolved(begin, Phase::Aborted, *parked, {});
    } else {
      failure = parked.error().message;
    }
    if (failure) {
      report.failed.push_back({begin.plan_id, begin.seq, std::move(*failure)});
      continue;
    }
    if (begin.phase == Phase::Begin) recovery::detail::drop_staging(begin);
    if (auto r = journal_.append(*line); !r) return std::unexpected(journal_failed(r.error()));
    // An undo finished counts as kept, one put back to the run's result as rolled back.
    const Phase kept = begin.phase == Phase::Undoing ? Phase::Undone : Phase::Done;
    if (line->phase == kept) {
      ++report.kept;
    } else {
      ++report.rolled_back;
    }
  }
  return report;
}

}  // namespace zelto_fsops
