/*
 * Runs a plan step by step, with a journal line before and after the file work of each. `run_with`
 * checks the id and the whole plan first, then for each step writes Begin, calls `file_work` and
 * writes Done. The first failure ends the run: earlier steps stay done, and the failed one keeps
 * Begin as its last line, which is what recovery looks for.
 */
#include "steps.hpp"
#include "zelto_fsops/executor.hpp"

#include <zelto_base/path_text.hpp>

namespace zelto_fsops {

using namespace steps;
using journal::JournalLine;
using journal::Phase;
using ops::detail::parent_of;

namespace {

using Work = std::expected<std::optional<Path>, FsError>;

// The folders the step creates, shallowest first, as its journal lines record them.
std::vector<Path> made_folders(const std::string& plan_id, std::uint64_t index, const Op& op) {
  std::vector<Path> made;
  const auto consider = [&](const Path& p) {
    if (auto parent = parent_of(p)) ops::missing_parents(*parent, made);
  };
  if (const auto* r = std::get_if<Relocate>(&op)) {
    auto abs = absolute(*r);
    if (!abs) return {};
    consider(abs->dst);
    // A copying step also parks its source in a hold, whose folders may need making too.
    if (copies(abs->mode)) {
      if (auto hold = ops::hold_path(abs->src, plan_id, index)) consider(*hold);
    }
  } else if (const auto* w = std::get_if<ReplaceWithLink>(&op)) {
    auto hold = ops::absolute(w->hold);
    if (!hold) return {};
    consider(*hold);
  }
  return made;
}

// A primitive's outcome as the step's failure: a differing copy by its path.
std::optional<FsError> failure_of(std::uint64_t index, const ops::VerifyOutcome& outcome) {
  switch (outcome.kind) {
    case ops::VerifyOutcome::Kind::equal:
      return std::nullopt;
    case ops::VerifyOutcome::Kind::differs:
      return FsError{FsError::CopyDiffers{outcome.differs}};
    case ops::VerifyOutcome::Kind::failed:
      break;
  }
  return op_failed(index, outcome.error);
}

Work relocate(const std::string& plan_id, std::uint64_t index, const Relocate& op) {
  auto abs = absolute(op);
  if (!abs) return std::unexpected(op_failed(index, abs.error()));
  const Path& src = abs->src;
  const Path& dst = abs->dst;
  if (op.mode == Mode::LinkOnly) {
    // `make_link` takes the link's place first and its target second: here the link stands at
    // `dst` and points to `src`, the reverse of the call for linking back below.
    if (auto r = ops::make_link(dst, src); !r) return std::unexpected(op_failed(index, r.error()));
    return std::nullopt;
  }
  std::optional<Path> hold;
  if (copies(op.mode)) {
    // The source is untouched until the copy has been compared equal. Only then is it renamed into
    // the hold, so the original survives there rather than being deleted.
    if (auto f = failure_of(index, ops::copy_verified(src, dst))) return std::unexpected(*f);
    auto at = ops::hold_path(src, plan_id, index);
    if (!at) return std::unexpected(op_failed(index, at.error()));
    if (auto r = ops::detail::make_parent(*at); !r) {
      return std::unexpected(op_failed(index, r.error()));
    }
    if (auto r = ops::rename_checked(src, *at); !r) {
      return std::unexpected(op_failed(index, r.error()));
    }
    hold = std::move(*at);
  } else if (auto f = failure_of(index, ops::move_path(src, dst))) {
    return std::unexpected(*f);
  }
  if (links_back(op.mode)) {
    // By now the move or the rename into the hold has freed the name `src`, which the link takes.
    if (auto r = ops::make_link(src, dst); !r) return std::unexpected(op_failed(index, r.error()));
  }
  return hold;
}

Work replace_with_link(std::uint64_t index, const ReplaceWithLink& op) {
  auto abs = absolute(op);
  if (!abs) return std::unexpected(op_failed(index, abs.error()));
  // The original must leave first, because the link takes its name.
  if (auto f = failure_of(index, ops::move_path(abs->src, abs->hold))) return std::unexpected(*f);
  auto link = ops::make_link(abs->src, abs->target);
  // No hold is returned, as the operation itself already names it.
  if (link) return std::nullopt;
  // The original goes back where it was; when even that fails the user must learn
  // where it is now.
  const auto back = ops::move_path(abs->hold, abs->src);
  Error e = link.error();
  // The link's error stays the main one; the hold's place and the second error are added only if
  // the way back fails too.
  if (!back.ok()) {
    e = Error::other(e.message + "; 원본을 되돌리지 못해 보관 위치에 남아 있습니다: " +
                     display(abs->hold) + " (" + ops::verify_error(back).message + ")");
  }
  return std::unexpected(op_failed(index, std::move(e)));
}

Work file_work(const std::string& plan_id, std::uint64_t index, const Op& op) {
  if (const auto* r = std::get_if<Relocate>(&op)) return relocate(plan_id, index, *r);
  if (const auto* n = std::get_if<Rename>(&op)) {
    if (auto r = ops::rename_checked(n->src, renamed(n->src, n->new_name)); !r) {
      return std::unexpected(op_failed(index, r.error()));
    }
    return std::nullopt;
  }
  return replace_with_link(index, std::get<ReplaceWithLink>(op));
}

}  // namespace

std::expected<std::uint64_t, FsError> Executor::run_with(const Plan& plan,
                                                         const ProgressFn& progress) const {
  const std::uint64_t total = plan.ops.size();
  if (progress) progress({Progress::Kind::Check, 0, total, {}});
  // The id names holding folders: one that could climb out of them never reaches the disk.
  if (!valid_plan_id(plan.plan_id)) {
    return std::unexpected(journal_failed(Error::other(
        "계획 식별자가 올바르지 않습니다: " + zelto_base::path_text::lossy(plan.plan_id))));
  }
  // The whole plan is checked before the first step, so one issue in the last step keeps the first
  // from running.
  auto issues = check::check_ops(plan.ops, options_);
  if (!issues.empty()) return std::unexpected(FsError{FsError::Blocked{std::move(issues)}});
  for (std::uint64_t i = 0; i < total; ++i) {
    const Op& op = plan.ops[i];
    if (progress) progress({Progress::Kind::Run, i, total, source(op)});
    JournalLine begin = JournalLine::make(plan.plan_id, i, op, Phase::Begin);
    begin.made = made_folders(plan.plan_id, i, op);
    // Begin, with the folders about to be made, must be written before the disk changes; if it
    // cannot be, the step does not run. Otherwise a run cut short would leave changes the journal
    // knows nothing of.
    if (auto r = journal_.append(begin); !r) return std::unexpected(journal_failed(r.error()));
    auto hold = file_work(plan.plan_id, i, op);
    if (!hold) return std::unexpected(hold.error());
    JournalLine done = JournalLine::make(plan.plan_id, i, op, Phase::Done, *hold);
    done.made = std::move(begin.made);
    // If this append fails, the file work stands but the journal still shows Begin, so the step is
    // left to recovery.
    if (auto r = journal_.append(done); !r) return std::unexpected(journal_failed(r.error()));
  }
  return total;
}

}  // namespace zelto_fsops
