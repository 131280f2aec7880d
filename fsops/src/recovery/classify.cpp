/*
 * Works out from the disk how far a journaled step got. open_steps reduces the journal to one line
 * per step, and classify makes the op's paths absolute where needed and hands it to the function
 * for its kind. Those functions only look at which entries exist and what they resolve to, and
 * change nothing. The OpState they return tells recovery whether a link is still to be made,
 * whether an empty folder stands in its place, or which partial stage was reached.
 */
#include "../executor/steps.hpp"
#include "zelto_fsops/recovery.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace zelto_fsops::recovery {

using namespace steps;
using journal::JournalLine;
using Kind = OpState::Kind;

namespace {

OpState mismatch(std::string_view label) {
  return OpState::unknown(std::string(label) + ": 디스크가 작업 기록과 맞지 않습니다");
}

OpState link_only(const Relocate& op) {
  if (!present(op.dst)) return {};
  if (ops::same_target(op.dst, op.src)) return OpState::finished(false, false);
  // An empty folder where the link belongs is taken as a placeholder: the link is still needed and
  // the folder has to go first.
  if (ops::is_empty_dir(op.dst)) return OpState::finished(true, true);
  return mismatch("링크 자리에 다른 것이 있습니다");
}

OpState moved(const Relocate& op) {
  const bool and_link = op.mode == Mode::MoveAndLink;
  const bool src = present(op.src);
  if (!present(op.dst)) return src ? OpState{} : mismatch("원본과 대상이 모두 없습니다");
  // Must come before the checks on src: a finished link makes src present too, and would otherwise
  // be read as BothSides.
  if (and_link && ops::same_target(op.src, op.dst)) return OpState::finished(false, false);
  if (!src) return OpState::finished(and_link, false);
  if (ops::is_empty_dir(op.src)) return OpState::finished(and_link, true);
  // Something other than an empty folder is still at src while dst exists, so neither side can be
  // assumed complete.
  return OpState::stage(Kind::BothSides);
}

OpState copied(const Relocate& op, const std::string& plan_id, std::uint64_t seq) {
  constexpr std::string_view kLabel = "원본 · 사본 · 맡긴 원본";
  const auto hold = ops::hold_path(op.src, plan_id, seq);
  if (!hold) return OpState::unknown(hold.error().message);
  const bool and_link = op.mode == Mode::CopyVerifyAndLink;
  const bool src = present(op.src);
  const bool dst = present(op.dst);
  if (present(*hold)) {
    // The original has been moved aside. With the copy in place only the link can be lacking;
    // without the copy, the held original is what remains.
    if (!src) return dst ? OpState::finished(and_link, false) : OpState::stage(Kind::HeldOnly);
    if (and_link && dst && ops::same_target(op.src, op.dst)) return OpState::finished(false, false);
    if (and_link && dst && ops::is_empty_dir(op.src)) return OpState::finished(true, true);
    return mismatch(kLabel);
  }
  if (!src) return mismatch(kLabel);
  // No hold yet means the original was never moved aside, so a dst beside it is only a copy, and
  // it may be incomplete.
  return dst ? OpState::stage(Kind::CopyOnly) : OpState{};
}

OpState renaming(const Rename& op) {
  const Path from = op.src;
  const Path to = renamed(op.src, op.new_name);
  if (ops::case_only(from, to)) {
    // present would find either spelling on a volume that folds case, so the listed spelling
    // decides which name is in effect.
    if (ops::exact_name(from)) return {};
    if (ops::exact_name(to)) return OpState::finished(false, false);
    // The run's rename goes through the old name's temporary, a roll-back's through the
    // new name's.
    if (present(ops::case_temp(from)) || present(ops::case_temp(to)))
      return OpState::stage(Kind::CaseTemp);
    return mismatch("이름 변경");
  }
  const bool f = present(from);
  const bool t = present(to);
  if (f && !t) return {};
  if (!f && t) return OpState::finished(false, false);
  return mismatch("이름 변경");
}

OpState replacing(const ReplaceWithLink& op) {
  const bool src = present(op.src);
  const bool hold = present(op.hold);
  if (!src)
    return hold ? OpState::finished(true, false) : mismatch("원본과 보관 자리가 모두 없습니다");
  if (!hold) return {};
  // Both places are occupied, as they are after a complete run, so src has to be inspected: a link
  // to the target means done, an empty folder means the link is still due.
  if (ops::same_target(op.src, op.target)) return OpState::finished(false, false);
  if (ops::is_empty_dir(op.src)) return OpState::finished(true, true);
  return OpState::stage(Kind::BothSides);
}

}  // namespace

std::string state_name(const OpState& state) {
  switch (state.kind) {
    case Kind::NotStarted:
      return "NotStarted";
    case Kind::Finished:
      return std::string("Finished { needs_link: ") + (state.needs_link ? "true" : "false") +
             ", stub: " + (state.stub ? "true" : "false") + " }";
    case Kind::BothSides:
      return "BothSides";
    case Kind::CopyOnly:
      return "CopyOnly";
    case Kind::HeldOnly:
      return "HeldOnly";
    case Kind::CaseTemp:
      return "CaseTemp";
    case Kind::Unknown:
      return "Unknown";
    case Kind::Unlinked:
      return "Unlinked";
  }
  return "Unknown";
}

StepState step_state(const OpState& state) {
  if (state.kind == Kind::NotStarted) return StepState::NotStarted;
  if (state.kind == Kind::Finished) return StepState::Finished;
  // Every other kind lands here, including Unknown, so Partial does not promise that the step can
  // be rolled back.
  return StepState::Partial;
}

std::string_view step_state_name(StepState s) {
  return zelto_base::record::enum_name(s, kStepStates);
}

void to_json(zelto_base::record::Json& j, const StepState& s) {
  j = std::string(step_state_name(s));
}

void to_json(zelto_base::record::Json& j, const RecoverFailure& f) {
  j = zelto_base::record::Json::object();
  j["plan_id"] = f.plan_id;
  j["seq"] = f.seq;
  j["error"] = f.error;
}

void to_json(zelto_base::record::Json& j, const RecoverReport& r) {
  j = zelto_base::record::Json::object();
  j["kept"] = r.kept;
  j["rolled_back"] = r.rolled_back;
  // Set to an array first so that a report without failures still writes an empty list.
  j["failed"] = zelto_base::record::Json::array();
  for (const auto& f : r.failed) j["failed"].push_back(f);
}

std::vector<JournalLine> open_steps(const std::vector<JournalLine>& lines) {
  // The position of each step's last line; the result follows those positions.
  std::map<std::pair<std::string_view, std::uint64_t>, std::size_t> last;
  // A later line of the same step overwrites the earlier position. The keys view strings inside
  // lines, which outlives the map.
  for (std::size_t i = 0; i < lines.size(); ++i) last[{lines[i].plan_id, lines[i].seq}] = i;
  std::vector<std::size_t> order;
  order.reserve(last.size());
  for (const auto& [step, at] : last) order.push_back(at);
  // The map runs in key order, so sorting restores journal order: lines (p,1), (p,2), (p,1) keep
  // positions 2 and 1, and the result is (p,2), then (p,1).
  std::sort(order.begin(), order.end());
  std::vector<JournalLine> out;
  out.reserve(order.size());
  for (std::size_t at : order) out.push_back(lines[at]);
  return out;
}

OpState classify(const JournalLine& line) {
  if (const auto* r = std::get_if<Relocate>(&line.op)) {
    auto abs = absolute(*r);
    if (!abs) return OpState::unknown(abs.error().message);
    if (abs->mode == Mode::LinkOnly) return link_only(*abs);
    if (copies(abs->mode)) return copied(*abs, line.plan_id, line.seq);
    return moved(*abs);
  }
  if (const auto* n = std::get_if<Rename>(&line.op)) return renaming(*n);
  // Reached once the other two alternatives are ruled out; std::get throws if the op holds
  // anything but ReplaceWithLink.
  auto abs = absolute(std::get<ReplaceWithLink>(line.op));
  if (!abs) return OpState::unknown(abs.error().message);
  return replacing(*abs);
}

}  // namespace zelto_fsops::recovery
