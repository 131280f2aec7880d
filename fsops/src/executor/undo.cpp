#include "steps.hpp"
#include "zelto_fsops/executor.hpp"

#include <algorithm>

namespace zelto_fsops {

using namespace steps;
using journal::JournalLine;
using journal::Phase;
using Result = std::expected<void, Error>;

namespace {

Result verified(const ops::VerifyOutcome& outcome) {
  if (outcome.ok()) return {};
  return std::unexpected(ops::verify_error(outcome));
}

// Puts the held original back at src and lets the copy at dst go, unless the copy was
// changed after the run (edited through its link): then it stays, and is the user's.
// Every precondition is checked before anything moves, so a failing step changes nothing.
Result undo_copy(const Relocate& op, const std::optional<Path>& recorded) {
  if (!recorded) return std::unexpected(Error::other("보관 위치 기록이 없습니다"));
  const Path& hold = *recorded;
  if (auto r = expect_present(hold); !r) return r;
  if (links_back(op.mode)) {
    if (auto r = expect_link(op.src); !r) return r;
  } else if (present(op.src)) {
    return std::unexpected(Error::exists("이미 있습니다: " + display(op.src)));
  }
  if (links_back(op.mode)) {
    if (auto r = ops::remove_link(op.src); !r) return r;
  }
  if (auto r = ops::rename_checked(hold, op.src); !r) return r;
  if (!present(op.dst) || !ops::same_tree(op.src, op.dst)) return {};
  return ops::remove_tree(op.dst);
}

Result undo_relocate(const Relocate& written, const std::optional<Path>& hold) {
  auto abs = absolute(written);
  if (!abs) return std::unexpected(abs.error());
  const Relocate& op = *abs;
  switch (op.mode) {
    case Mode::LinkOnly:
      return ops::remove_link(op.dst);
    case Mode::Move:
      return verified(ops::move_path(op.dst, op.src));
    case Mode::MoveAndLink:
      if (auto r = expect_link(op.src); !r) return r;
      if (auto r = expect_present(op.dst); !r) return r;
      if (auto r = ops::remove_link(op.src); !r) return r;
      return verified(ops::move_path(op.dst, op.src));
    case Mode::CopyVerify:
    case Mode::CopyVerifyAndLink:
      return undo_copy(op, hold);
  }
  return {};
}

Result undo_replace(const ReplaceWithLink& written) {
  auto abs = absolute(written);
  if (!abs) return std::unexpected(abs.error());
  if (auto r = expect_link(abs->src); !r) return r;
  if (auto r = expect_present(abs->hold); !r) return r;
  if (auto r = ops::remove_link(abs->src); !r) return r;
  return verified(ops::move_path(abs->hold, abs->src));
}

Result reverse(const JournalLine& line) {
  if (const auto* r = std::get_if<Relocate>(&line.op)) return undo_relocate(*r, line.hold);
  if (const auto* n = std::get_if<Rename>(&line.op)) {
    return ops::rename_checked(renamed(n->src, n->new_name), n->src);
  }
  return undo_replace(std::get<ReplaceWithLink>(line.op));
}

}  // namespace

std::expected<std::uint64_t, FsError> Executor::undo_each(std::string_view plan_id,
                                                          const std::vector<JournalLine>& lines,
                                                          const ProgressFn& progress) const {
  if (lines.empty()) return std::unexpected(FsError{FsError::NothingToUndo{std::string(plan_id)}});
  const std::uint64_t total = lines.size();
  std::uint64_t count = 0;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (progress) progress({Progress::Kind::Undo, count, total, source(it->op)});
    if (auto r = reverse(*it); !r) return std::unexpected(op_failed(it->seq, r.error()));
    ops::remove_made(it->made);
    JournalLine undone = *it;  // the same line, "at" included, but for its phase
    undone.phase = Phase::Undone;
    if (auto r = journal_.append(undone); !r) return std::unexpected(journal_failed(r.error()));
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
