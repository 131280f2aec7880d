#include "../recovery/resolve.hpp"
#include "steps.hpp"
#include "zelto_fsops/executor.hpp"

#include <set>

namespace zelto_fsops {

using namespace steps;
using journal::JournalLine;
using journal::Phase;
using recovery::OpState;

namespace {

std::vector<JournalLine> begins_of(const std::vector<JournalLine>& lines) {
  std::vector<JournalLine> out = recovery::open_steps(lines);
  std::erase_if(out, [](const JournalLine& l) { return l.phase != Phase::Begin; });
  return out;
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
    const auto state = recovery::step_state(recovery::classify(line));
    out.push_back({std::move(line.plan_id), line.seq, std::move(line.op), line.at, state});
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
    const OpState state = recovery::classify(begin);
    std::optional<JournalLine> line;
    std::optional<std::string> failure;
    if (state.kind == OpState::Kind::NotStarted) {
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
    if (auto r = journal_.append(*line); !r) return std::unexpected(journal_failed(r.error()));
    if (line->phase == Phase::Done) {
      ++report.kept;
    } else {
      ++report.rolled_back;
    }
  }
  return report;
}

}  // namespace zelto_fsops
