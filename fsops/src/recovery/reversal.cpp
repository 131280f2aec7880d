/*
 * Reverses one journaled step by reading the disk into an OpState and then acting on that state.
 * classify_undo picks the reader for the step's type and mode; finish_undo and redo take the state
 * it gives and drive the paths to the original layout or back to the run's result. States count
 * the progress of the reversal, not of the step, so finish_undo has nothing to do on Finished and
 * redo has nothing to do on NotStarted. Relocate and ReplaceWithLink paths pass through absolute()
 * before use, while Rename paths are taken as recorded. A state that a mode does not handle ends
 * in an error before the disk is touched.
 */
#include "reversal.hpp"

#include "../executor/steps.hpp"
#include "zelto_fsops/ops.hpp"

namespace zelto_fsops::recovery::detail {

using namespace steps;
using journal::JournalLine;
using Kind = OpState::Kind;

namespace {

// A failed lstat gives false, so a missing path and an unreadable one both count as "no link".
bool is_link(const Path& p) {
  const auto m = files::lstat(p);
  return m && m->type == files::Type::link;
}

// The link a step made still stands and still leads where the step pointed it.
bool link_to(const Path& link, const Path& target) {
  if (!is_link(link)) return false;
  const auto text = files::read_link(link);
  // The stored text is compared first, so a link written with exactly this target matches even
  // when nothing stands there any more. Other spellings of the target are left to same_target.
  return (text && Path(*text) == target) || ops::same_target(link, target);
}

OpState mismatch(std::string_view label) {
  return OpState::unknown(std::string(label) + ": 디스크가 작업 기록과 맞지 않습니다");
}

// Turns a copy that ran but did not match into an error, so callers stop on it just as they do on
// a failed call.
Done verified(const ops::VerifyOutcome& outcome) {
  if (outcome.ok()) return {};
  return std::unexpected(ops::verify_error(outcome));
}

Error cannot(const OpState& state) {
  return Error::other("되돌릴 수 없는 상태입니다: " + state_name(state));
}

// The side a cut-short move left behind: removed when everything in it is at `whole` too,
// else set aside in its holding folder.
Done drop_side(const Path& side, const Path& whole, const JournalLine& line) {
  // The side may hold the only copy of something, so deletion depends on covered(); whatever is
  // not covered is parked under the step's plan id and sequence number.
  if (ops::covered(side, whole)) return ops::remove_tree(side);
  auto parked = park_partial(side, line.plan_id, line.seq);
  if (!parked) return std::unexpected(parked.error());
  return {};
}

// Brings the partial end `to` up to the complete one, then lets the other end go.
Done join_sides(const Path& from, const Path& to, const JournalLine& line) {
  // The order matters: `from` is dropped only after `to` has been restored and verified. On
  // failure both ends are still there, so the next classification can see two sides again.
  if (auto r = ops::restore_verified(from, to); !r) return r;
  return drop_side(from, to, line);
}

// A copy that takes its name only once whole and verified.
Done copy_staged(const Path& src, const Path& dst) {
  // The staging name is derived from dst alone, so a copy cut short earlier sits at the same place
  // and has to go before a new one is written.
  const Path staging = ops::move_temp(dst);
  if (present(staging)) {
    if (auto r = ops::remove_tree(staging); !r) return r;
  }
  if (auto r = verified(ops::copy_verified(src, staging)); !r) return r;
  // If the rename fails, for example because dst has appeared meanwhile, the staged copy stays
  // behind; drop_staging or the next copy_staged removes it.
  if (auto r = files::rename_noreplace(staging, dst); !r) {
    return std::unexpected(Error::system(r.error()));
  }
  return {};
}

OpState undo_link_only(const Relocate& op) {
  if (!present(op.dst)) return OpState::finished(false, false);
  // An empty OpState is NotStarted: the run's result stands as it was made.
  if (link_to(op.dst, op.src)) return {};
  return mismatch("링크 자리에 다른 것이 있습니다");
}

// Reads the two ends of a move. For MoveAndLink: link at src and item at dst is NotStarted,
// nothing at src is Unlinked, real items at both are BothSides, and an item at src alone is
// Finished. A plain Move has no link to remove, so a missing src with dst present is already
// NotStarted. The link test applies to MoveAndLink only, because in a plain Move a link at src can
// be the moved item itself.
OpState undo_moved(const Relocate& op) {
  const bool and_link = op.mode == Mode::MoveAndLink;
  const bool src = present(op.src);
  const bool dst = present(op.dst);
  if (and_link && is_link(op.src)) return dst ? OpState{} : mismatch("원본과 대상이 모두 없습니다");
  if (!src) {
    if (!dst) return mismatch("원본과 대상이 모두 없습니다");
    return and_link ? OpState::stage(Kind::Unlinked) : OpState{};
  }
  return dst ? OpState::stage(Kind::BothSides) : OpState::finished(false, false);
}

// The hold decides which half of the reversal the step is in. While it is present the original has
// not come back, and src must be empty or carry the step's own link. Once it is gone, a non-link
// at src is the returned original, and a dst that still exists makes the state CopyOnly.
OpState undo_copied(const Relocate& op, const std::optional<Path>& hold) {
  constexpr std::string_view kLabel = "원본 · 사본 · 맡긴 원본";
  if (!hold) return OpState::unknown("보관 위치 기록이 없습니다");
  const bool and_link = op.mode == Mode::CopyVerifyAndLink;
  if (present(*hold)) {
    if (and_link && is_link(op.src)) return {};
    if (present(op.src)) return mismatch(kLabel);
    return and_link ? OpState::stage(Kind::Unlinked) : OpState{};
  }
  if (!present(op.src) || is_link(op.src)) return mismatch(kLabel);
  return present(op.dst) ? OpState::stage(Kind::CopyOnly) : OpState::finished(false, false);
}

OpState undo_renamed(const Rename& op) {
  const Path from = op.src;
  const Path to = renamed(op.src, op.new_name);
  // Where the file system ignores case, "Readme" and "README" are one entry and both would look
  // present, so the exact spelling on disk decides instead. The temporary name is looked for only
  // when neither spelling is found.
  if (ops::case_only(from, to)) {
    if (ops::exact_name(to)) return {};
    if (ops::exact_name(from)) return OpState::finished(false, false);
    if (present(ops::case_temp(to))) return OpState::stage(Kind::CaseTemp);
    return mismatch("이름 변경");
  }
  const bool f = present(from);
  const bool t = present(to);
  if (t && !f) return {};
  if (f && !t) return OpState::finished(false, false);
  return mismatch("이름 변경");
}

// With the hold present, src tells the stage: a link is NotStarted, nothing is Unlinked, a real
// item is BothSides. With the hold gone, only a real item at src is accepted, as Finished.
OpState undo_replaced(const ReplaceWithLink& op) {
  const bool hold = present(op.hold);
  if (is_link(op.src)) return hold ? OpState{} : mismatch("원본과 보관 자리가 모두 없습니다");
  if (!present(op.src)) {
    return hold ? OpState::stage(Kind::Unlinked) : mismatch("원본과 보관 자리가 모두 없습니다");
  }
  return hold ? OpState::stage(Kind::BothSides) : OpState::finished(false, false);
}

Done ready_relocate(const Relocate& op, const std::optional<Path>& hold) {
  switch (op.mode) {
    case Mode::LinkOnly:
      if (auto r = expect_link(op.dst); !r) return r;
      if (!link_to(op.dst, op.src)) {
        return std::unexpected(Error::other("링크가 다른 곳을 가리킵니다: " + display(op.dst)));
      }
      return {};
    case Mode::Move:
      if (auto r = expect_present(op.dst); !r) return r;
      break;
    case Mode::MoveAndLink:
      if (auto r = expect_link(op.src); !r) return r;
      return expect_present(op.dst);
    case Mode::CopyVerify:
    case Mode::CopyVerifyAndLink:
      if (!hold) return std::unexpected(Error::other("보관 위치 기록이 없습니다"));
      if (auto r = expect_present(*hold); !r) return r;
      if (links_back(op.mode)) return expect_link(op.src);
      break;
  }
  // Reached by the modes that leave no link, where src must be free for the original. The linking
  // modes return earlier, since their own link occupies src and is removed as part of the undo.
  if (present(op.src)) return std::unexpected(Error::exists("이미 있습니다: " + display(op.src)));
  return {};
}

// `state` is taken by value because removing the link turns NotStarted into Unlinked, and the rest
// then runs as if recovery had found it that way.
Done finish_relocate(const Relocate& op, const std::optional<Path>& hold, OpState state,
                     const JournalLine& line) {
  if (state.kind == Kind::Finished) return {};
  if (op.mode == Mode::LinkOnly) {
    if (state.kind != Kind::NotStarted) return std::unexpected(cannot(state));
    return ops::remove_link(op.dst);
  }
  if (state.kind == Kind::NotStarted && links_back(op.mode)) {
    // The link goes first to free op.src. A cut right after this line is read back as Unlinked.
    if (auto r = ops::remove_link(op.src); !r) return r;
    state = OpState::stage(Kind::Unlinked);
  }
  if (!copies(op.mode)) {
    if (state.kind == Kind::NotStarted || state.kind == Kind::Unlinked) {
      return verified(ops::move_staged(op.dst, op.src));
    }
    if (state.kind == Kind::BothSides) return join_sides(op.dst, op.src, line);
    return std::unexpected(cannot(state));
  }
  if (state.kind == Kind::NotStarted || state.kind == Kind::Unlinked) {
    // `hold` is dereferenced unchecked: classify_undo and ready_to_undo both refuse a copy mode
    // without one, so one of them must have accepted the line first. The original returns before
    // the copy is touched, which makes a cut between the two readable as CopyOnly.
    if (auto r = ops::rename_checked(*hold, op.src); !r) return r;
    // A copy changed after the run (edited through its link) stays: it is the user's now.
    if (!present(op.dst) || !ops::same_tree(op.src, op.dst)) return {};
    return ops::remove_tree(op.dst);
  }
  if (state.kind == Kind::CopyOnly) {
    // An earlier removal may have stopped halfway, and such a remnant no longer equals the
    // original. The test is therefore covered(): what is left must also be in the original,
    // otherwise the copy stays.
    if (!ops::covered(op.dst, op.src)) return {};
    return ops::remove_tree(op.dst);
  }
  return std::unexpected(cannot(state));
}

// Mirror of finish_relocate. Each accepted state of a moving mode is first brought to "item at
// dst, src free", and the link is made last, so Unlinked needs nothing but the link.
Done redo_relocate(const Relocate& op, const std::optional<Path>& hold, OpState state,
                   const JournalLine& line) {
  if (state.kind == Kind::NotStarted) return {};
  if (op.mode == Mode::LinkOnly) {
    if (state.kind != Kind::Finished) return std::unexpected(cannot(state));
    return ops::make_link(op.dst, op.src);
  }
  if (!copies(op.mode)) {
    if (state.kind == Kind::Finished) {
      if (auto r = verified(ops::move_staged(op.src, op.dst)); !r) return r;
    } else if (state.kind == Kind::BothSides) {
      if (auto r = join_sides(op.src, op.dst, line); !r) return r;
    } else if (state.kind != Kind::Unlinked) {
      return std::unexpected(cannot(state));
    }
    if (links_back(op.mode)) return ops::make_link(op.src, op.dst);
    return {};
  }
  if (state.kind == Kind::Finished) {
    if (auto r = copy_staged(op.src, op.dst); !r) return r;
    state = OpState::stage(Kind::CopyOnly);
  }
  if (state.kind == Kind::CopyOnly) {
    // The copy's removal may have been cut short, so it is completed from the original before the
    // original goes back into the hold. A Finished state has just made a fresh copy and passes
    // through here too.
    if (auto r = ops::restore_verified(op.src, op.dst); !r) return r;
    if (auto r = ops::detail::make_parent(*hold); !r) return r;
    if (auto r = ops::rename_checked(op.src, *hold); !r) return r;
  } else if (state.kind != Kind::Unlinked) {
    return std::unexpected(cannot(state));
  }
  if (links_back(op.mode)) return ops::make_link(op.src, op.dst);
  return {};
}

Done finish_replace(const ReplaceWithLink& op, OpState state, const JournalLine& line) {
  switch (state.kind) {
    case Kind::Finished:
      return {};
    case Kind::NotStarted:
      if (auto r = ops::remove_link(op.src); !r) return r;
      // With the link gone, the step is exactly in the Unlinked state.
      [[fallthrough]];
    case Kind::Unlinked:
      return verified(ops::move_staged(op.hold, op.src));
    case Kind::BothSides:
      return join_sides(op.hold, op.src, line);
    default:
      return std::unexpected(cannot(state));
  }
}

// Every accepted state except NotStarted ends with the original in the hold and src free, which
// the final make_link needs.
Done redo_replace(const ReplaceWithLink& op, const OpState& state, const JournalLine& line) {
  switch (state.kind) {
    case Kind::NotStarted:
      return {};
    case Kind::Finished:
      if (auto r = verified(ops::move_staged(op.src, op.hold)); !r) return r;
      break;
    case Kind::BothSides:
      if (auto r = join_sides(op.src, op.hold, line); !r) return r;
      break;
    case Kind::Unlinked:
      break;
    default:
      return std::unexpected(cannot(state));
  }
  return ops::make_link(op.src, op.target);
}

}  // namespace

// A path that cannot be made absolute becomes an unknown state, not an error, so callers have a
// single result to inspect. The last std::get throws if the step is none of the three types
// handled here.
OpState classify_undo(const JournalLine& line) {
  if (const auto* r = std::get_if<Relocate>(&line.op)) {
    auto abs = absolute(*r);
    if (!abs) return OpState::unknown(abs.error().message);
    if (abs->mode == Mode::LinkOnly) return undo_link_only(*abs);
    if (copies(abs->mode)) return undo_copied(*abs, line.hold);
    return undo_moved(*abs);
  }
  if (const auto* n = std::get_if<Rename>(&line.op)) return undo_renamed(*n);
  auto abs = absolute(std::get<ReplaceWithLink>(line.op));
  if (!abs) return OpState::unknown(abs.error().message);
  return undo_replaced(*abs);
}

Done ready_to_undo(const JournalLine& line) {
  if (const auto* r = std::get_if<Relocate>(&line.op)) {
    auto abs = absolute(*r);
    if (!abs) return std::unexpected(abs.error());
    return ready_relocate(*abs, line.hold);
  }
  if (const auto* n = std::get_if<Rename>(&line.op)) {
    const Path to = renamed(n->src, n->new_name);
    if (auto r = expect_present(to); !r) return r;
    // After a case-only rename the old spelling can resolve to the very entry being renamed, so
    // finding something at src is a clash only if it is a different entry.
    if (present(n->src) && !ops::same_entry(to, n->src)) {
      return std::unexpected(Error::exists("이미 있습니다: " + display(n->src)));
    }
    // A case-only rename goes by way of the temporary name, so that name must be free as well.
    if (ops::case_only(to, n->src) && present(ops::case_temp(to))) {
      return std::unexpected(
          Error::exists("임시 이름이 이미 있습니다: " + display(ops::case_temp(to))));
    }
    return {};
  }
  auto abs = absolute(std::get<ReplaceWithLink>(line.op));
  if (!abs) return std::unexpected(abs.error());
  if (auto r = expect_link(abs->src); !r) return r;
  return expect_present(abs->hold);
}

Done finish_undo(const JournalLine& line, const OpState& state) {
  if (const auto* r = std::get_if<Relocate>(&line.op)) {
    auto abs = absolute(*r);
    if (!abs) return std::unexpected(abs.error());
    return finish_relocate(*abs, line.hold, state, line);
  }
  if (const auto* n = std::get_if<Rename>(&line.op)) {
    const Path to = renamed(n->src, n->new_name);
    if (state.kind == Kind::Finished) return {};
    if (state.kind == Kind::NotStarted) return ops::rename_checked(to, n->src);
    // The temporary name is derived from the new name in both directions; finish_undo moves it on
    // to the old name, redo to the new one.
    if (state.kind == Kind::CaseTemp) return ops::rename_checked(ops::case_temp(to), n->src);
    return std::unexpected(cannot(state));
  }
  auto abs = absolute(std::get<ReplaceWithLink>(line.op));
  if (!abs) return std::unexpected(abs.error());
  return finish_replace(*abs, state, line);
}

Done redo(const JournalLine& line, const OpState& state) {
  if (const auto* r = std::get_if<Relocate>(&line.op)) {
    auto abs = absolute(*r);
    if (!abs) return std::unexpected(abs.error());
    return redo_relocate(*abs, line.hold, state, line);
  }
  if (const auto* n = std::get_if<Rename>(&line.op)) {
    const Path to = renamed(n->src, n->new_name);
    if (state.kind == Kind::NotStarted) return {};
    if (state.kind == Kind::Finished) return ops::rename_checked(n->src, to);
    if (state.kind == Kind::CaseTemp) return ops::rename_checked(ops::case_temp(to), to);
    return std::unexpected(cannot(state));
  }
  auto abs = absolute(std::get<ReplaceWithLink>(line.op));
  if (!abs) return std::unexpected(abs.error());
  return redo_replace(*abs, state, line);
}

// Either end may have been the target of a staged move, forwards or back, so both are looked at. A
// Rename stages nothing and leaves the list empty. This is best effort: unresolvable paths are
// skipped and failed removals ignored.
void drop_staging(const JournalLine& line) {
  std::vector<Path> paths;
  if (const auto* r = std::get_if<Relocate>(&line.op)) {
    if (auto abs = absolute(*r)) paths = {abs->src, abs->dst};
  } else if (const auto* w = std::get_if<ReplaceWithLink>(&line.op)) {
    if (auto abs = absolute(*w)) paths = {abs->src, abs->hold};
  }
  for (const auto& p : paths) {
    const Path staging = ops::move_temp(p);
    if (present(staging)) (void)ops::remove_tree(staging);
  }
}

}  // namespace zelto_fsops::recovery::detail
