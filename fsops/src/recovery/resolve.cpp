/*
 * Finishes or undoes a step according to the OpState found for it. complete only adds the link
 * that is lacking, while roll_back puts the original back and moves a leftover copy into a holding
 * folder instead of deleting it. The state must describe the disk as it is now, because it selects
 * which renames and removals run. roll_back returns the path where something was parked, or
 * nullopt when nothing was.
 */
#include "resolve.hpp"

#include "../executor/steps.hpp"
#include "zelto_fsops/plan.hpp"

#include <zelto_base/path_parts.hpp>

namespace zelto_fsops::recovery {

using namespace steps;
using journal::JournalLine;
using Kind = OpState::Kind;
using Result = std::expected<void, Error>;
using Parked = std::expected<std::optional<Path>, Error>;

std::expected<Path, Error> park_partial(const Path& path, std::string_view plan_id,
                                        std::uint64_t seq) {
  if (auto e = ops::detail::nul_in({&path})) return std::unexpected(*e);
  const auto name = zelto_base::path_parts::file_name(path.native());
  const auto parent = ops::detail::parent_of(path);
  // The id becomes part of a folder name below, so it is checked before any path is built from it.
  if (!name || !parent || !valid_plan_id(plan_id)) {
    return std::unexpected(Error::other("옮길 수 없는 경로입니다: " + display(path)));
  }
  const Path holding = *parent / ".zelto-hold";
  const std::string base = std::string(plan_id) + "-" + std::to_string(seq) + "-partial";
  std::optional<Path> folder;
  // Looks for a folder not used by an earlier attempt: p1-3-partial, then p1-3-partial-2, up to
  // p1-3-partial-100.
  for (int n = 1; n <= 100 && !folder; ++n) {
    Path candidate = holding / (n == 1 ? base : base + "-" + std::to_string(n));
    if (!present(candidate)) folder = std::move(candidate);
  }
  if (!folder) return std::unexpected(Error::other("보관 자리를 고르지 못했습니다"));
  if (auto r = ops::detail::make_folders(*folder); !r) return std::unexpected(r.error());
  Path to = *folder / std::string(*name);
  // The no-replace rename protects an entry that appears at the new place after the check above.
  if (auto r = files::rename_noreplace(path, to); !r) {
    return std::unexpected(Error::system_at(r.error(), display(path)));
  }
  return to;
}

std::expected<void, Error> complete_link(bool clear, bool link, const Path& link_path,
                                         const Path& target) {
  if (clear) {
    // The placeholder has to go first, since a symlink cannot be created over an existing entry.
    // Removal fails if the folder has been filled meanwhile, and then no link is made.
    if (auto r = ops::remove_empty_dir(link_path); !r) return r;
  }
  if (link) return ops::make_link(link_path, target);
  return {};
}

namespace detail {

namespace {

Result verified(const ops::VerifyOutcome& outcome) {
  if (outcome.ok()) return {};
  return std::unexpected(ops::verify_error(outcome));
}

Error cannot(const OpState& state) {
  return Error::other("되돌릴 수 없는 상태입니다: " + state_name(state));
}

Parked parked(const Path& path, const JournalLine& line) {
  auto to = park_partial(path, line.plan_id, line.seq);
  if (!to) return std::unexpected(to.error());
  return std::optional<Path>(std::move(*to));
}

// Turns a plain success into "nothing was parked", so callers can tell it from a path returned by
// parked.
Parked none(Result r) {
  if (!r) return std::unexpected(r.error());
  return std::nullopt;
}

// The link of a finished step, or the empty folder in its place, taken away first.
Result clear_link(bool had_link, const OpState& state, const Path& at) {
  // A finished step that no longer needs its link has one standing at this path. It must be
  // removed before the original can return there.
  if (had_link && !state.needs_link) {
    if (auto r = ops::remove_link(at); !r) return r;
  }
  if (state.stub) return ops::remove_empty_dir(at);
  return {};
}

Parked roll_back_relocate(const Relocate& op, const JournalLine& line, const OpState& state) {
  if (op.mode == Mode::LinkOnly) {
    if (state.kind != Kind::Finished) return std::unexpected(cannot(state));
    // The original never moved in this mode, so undoing means removing the link, or the empty
    // folder in its place.
    return none(state.needs_link ? ops::remove_empty_dir(op.dst) : ops::remove_link(op.dst));
  }
  if (!copies(op.mode)) {
    if (state.kind == Kind::Finished) {
      if (auto r = clear_link(op.mode == Mode::MoveAndLink, state, op.src); !r) {
        return std::unexpected(r.error());
      }
      return none(verified(ops::move_staged(op.dst, op.src)));
    }
    if (state.kind != Kind::BothSides) return std::unexpected(cannot(state));
    // src is restored from dst and verified before dst is touched; parking dst first would leave
    // nothing at the path the restore reads from.
    if (auto r = ops::restore_verified(op.dst, op.src); !r) return std::unexpected(r.error());
    return parked(op.dst, line);
  }
  const auto hold = ops::hold_path(op.src, line.plan_id, line.seq);
  if (!hold) return std::unexpected(hold.error());
  switch (state.kind) {
    case Kind::Finished:
      if (auto r = clear_link(op.mode == Mode::CopyVerifyAndLink, state, op.src); !r) {
        return std::unexpected(r.error());
      }
      // The held original goes back by rename, and only after that succeeds is the copy at dst
      // parked.
      if (auto r = ops::rename_checked(*hold, op.src); !r) return std::unexpected(r.error());
      return parked(op.dst, line);
    case Kind::CopyOnly:
      // The original is still at src, so only the copy has to be moved away.
      return parked(op.dst, line);
    case Kind::HeldOnly:
      // In this state dst does not exist, so there is nothing to park.
      return none(ops::rename_checked(*hold, op.src));
    default:
      return std::unexpected(cannot(state));
  }
}

Parked roll_back_replace(const ReplaceWithLink& op, const JournalLine& line, const OpState& state) {
  if (state.kind == Kind::Finished) {
    if (auto r = clear_link(true, state, op.src); !r) return std::unexpected(r.error());
    return none(verified(ops::move_staged(op.hold, op.src)));
  }
  if (state.kind != Kind::BothSides) return std::unexpected(cannot(state));
  // Same order as for a move: restore and verify from hold first, then park what is in hold.
  if (auto r = ops::restore_verified(op.hold, op.src); !r) return std::unexpected(r.error());
  return parked(op.hold, line);
}

}  // namespace

// Reads only stub and needs_link, not the kind, so it is meant for a state of kind Finished; with
// both flags false it changes nothing.
std::expected<void, Error> complete(const JournalLine& line, const OpState& state) {
  if (const auto* r = std::get_if<Relocate>(&line.op)) {
    auto op = absolute(*r);
    if (!op) return std::unexpected(op.error());
    switch (op->mode) {
      case Mode::LinkOnly:
        // Here the link stands at dst and points to src; in the moving and linking modes below it
        // is the other way round.
        return complete_link(state.stub, state.needs_link, op->dst, op->src);
      case Mode::CopyVerify:
        return {};
      default:
        return complete_link(state.stub, state.needs_link, op->src, op->dst);
    }
  }
  if (std::holds_alternative<Rename>(line.op)) return {};
  auto op = absolute(std::get<ReplaceWithLink>(line.op));
  if (!op) return std::unexpected(op.error());
  return complete_link(state.stub, state.needs_link, op->src, op->target);
}

std::expected<std::optional<Path>, Error> roll_back(const JournalLine& line, const OpState& state) {
  if (const auto* r = std::get_if<Relocate>(&line.op)) {
    auto op = absolute(*r);
    if (!op) return std::unexpected(op.error());
    return roll_back_relocate(*op, line, state);
  }
  if (const auto* n = std::get_if<Rename>(&line.op)) {
    const Path to = renamed(n->src, n->new_name);
    // When only the case differs, rename_checked goes through the temporary of the new name, which
    // is why both temporaries are looked for below.
    if (state.kind == Kind::Finished) return none(ops::rename_checked(to, n->src));
    if (state.kind == Kind::CaseTemp) {
      // An interrupted run leaves the old name's temporary and an interrupted roll-back the new
      // name's. For Readme renamed to README these are .Readme.zelto-case and .README.zelto-case.
      const Path temp =
          present(ops::case_temp(n->src)) ? ops::case_temp(n->src) : ops::case_temp(to);
      return none(ops::rename_checked(temp, n->src));
    }
    return std::unexpected(cannot(state));
  }
  auto op = absolute(std::get<ReplaceWithLink>(line.op));
  if (!op) return std::unexpected(op.error());
  return roll_back_replace(*op, line, state);
}

}  // namespace detail

}  // namespace zelto_fsops::recovery
