#include "zelto_desktop_lib/plans/run.hpp"

#include "zelto_desktop_lib/hold/emptied.hpp"
#include "zelto_desktop_lib/plans/op_paths.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_fsops/journal.hpp>

namespace zelto_desktop_lib {

using zelto_fsops::FsError;
using zelto_fsops::Progress;
using zelto_fsops::journal::JournalLine;

namespace {

using Paths = std::vector<std::filesystem::path>;

void add_paths(Paths& paths, const zelto_fsops::Op& op) {
  for (auto& p : op_paths(op)) paths.push_back(std::move(p));
}

std::vector<std::string> texts(const Paths& paths) {
  std::vector<std::string> out;
  out.reserve(paths.size());
  for (const auto& p : paths) out.push_back(p.native());
  return out;
}

std::expected<plans::PlanClaim, ApiError> claim(AppState& state, std::string_view plan_id) {
  auto c = state.running_plans.claim(plan_id);
  if (!c) return std::unexpected(ApiError::generic(c.error().detail));
  return std::move(*c);
}

// The steps of a plan that undo would reverse, read from the journal in the data folder.
std::expected<std::vector<JournalLine>, zelto_fsops::Error> undoable(const AppState& state,
                                                                     std::string_view plan_id) {
  auto journal = zelto_fsops::journal::Journal::in_folder(state.data_dir() / "journal");
  if (!journal) return std::unexpected(journal.error());
  return journal->undoable(plan_id);
}

void emit_end(const progress::AppSlot& slot) {
  progress::emit("end", 0, 0, "", slot);
}

}  // namespace

void to_json(zelto_base::record::Json& j, const RunReply& r) {
  j = zelto_base::record::Json::object();
  j["plan_id"] = r.plan_id;
  j["done"] = r.done;
}

ApiError api_error(const FsError& e) {
  return ApiError::generic(e.text());
}

zelto_fsops::ProgressFn progress_sink(progress::Sink& sink) {
  return [&sink](const Progress& p) {
    switch (p.kind) {
      case Progress::Kind::Check:
        sink.check(p.total);
        break;
      case Progress::Kind::Run:
        sink.step(progress::Sink::Step::run, p.index, p.total, p.path);
        break;
      case Progress::Kind::Undo:
        sink.step(progress::Sink::Step::undo, p.index, p.total, p.path);
        break;
    }
  };
}

std::expected<std::uint64_t, ApiError> execute(AppState& state, const zelto_fsops::Plan& plan,
                                               const progress::AppSlot& slot) {
  if (!zelto_fsops::valid_plan_id(plan.plan_id)) {
    return std::unexpected(ApiError::generic("계획 식별자가 올바르지 않습니다: " +
                                             zelto_base::path_text::lossy(plan.plan_id)));
  }
  auto held = claim(state, plan.plan_id);
  if (!held) return std::unexpected(held.error());
  const WorkGuard busy(state.busy);
  Paths paths;
  for (const auto& op : plan.ops) add_paths(paths, op);
  auto quiet = state.hush(paths);
  auto executor = state.executor();
  if (!executor) return std::unexpected(executor.error());
  progress::Sink sink(slot);
  auto done = executor->run_with(plan, progress_sink(sink));
  state.refresh_paths(texts(paths), true);
  emit_end(slot);
  quiet.reset();
  if (!done) return std::unexpected(api_error(done.error()));
  return *done;
}

std::expected<std::uint64_t, ApiError> undo_now(AppState& state, std::string_view plan_id,
                                                const progress::AppSlot& slot) {
  auto held = claim(state, plan_id);
  if (!held) return std::unexpected(held.error());
  const WorkGuard busy(state.busy);
  std::optional<Paths> paths;
  if (auto lines = undoable(state, plan_id)) {
    paths.emplace();
    for (const auto& line : *lines) add_paths(*paths, line.op);
  }
  if (hold::load_emptied(state.data_dir()).contains(std::string(plan_id))) {
    return std::unexpected(ApiError{"hold-emptied", ""});
  }
  std::optional<QuietGuard> quiet = paths ? state.hush(*paths) : std::nullopt;
  auto executor = state.executor();
  if (!executor) return std::unexpected(executor.error());
  progress::Sink sink(slot);
  auto undone = executor->undo_with(plan_id, progress_sink(sink));
  if (paths) {
    state.refresh_paths(texts(*paths), true);
  } else {
    state.clear_cache();
  }
  emit_end(slot);
  quiet.reset();
  if (!undone) return std::unexpected(api_error(undone.error()));
  return *undone;
}

std::expected<std::uint64_t, ApiError> undo_steps(AppState& state, std::string_view plan_id,
                                                  const std::vector<std::uint64_t>& seqs) {
  auto held = claim(state, plan_id);
  if (!held) return std::unexpected(held.error());
  const WorkGuard busy(state.busy);
  auto lines = undoable(state, plan_id);
  if (!lines) return std::unexpected(ApiError::generic(lines.error().message));
  Paths paths;
  for (const auto& line : *lines) {
    if (std::find(seqs.begin(), seqs.end(), line.seq) != seqs.end()) add_paths(paths, line.op);
  }
  auto quiet = state.hush(paths);
  auto executor = state.executor();
  if (!executor) return std::unexpected(executor.error());
  auto undone = executor->undo_ops(plan_id, seqs);
  if (!undone) return std::unexpected(api_error(undone.error()));
  state.refresh_paths(texts(paths), true);
  return *undone;
}

namespace plans {

void add_run_commands(CommandTable& table) {
  table.add(blocking_command("run_plan", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto plan = args.req<zelto_fsops::Plan>("plan");
    if (!plan) return std::unexpected(plan.error());
    return BlockingWork([state = *state, plan = std::move(*plan)]() -> Outcome {
      auto done = execute(*state, plan);
      if (!done) return fail(done.error());
      zelto_base::record::Json j = RunReply{plan.plan_id, *done};
      return reply(j);
    });
  }));
  table.add(blocking_command("undo_plan", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto id = args.req<std::string>("planId");
    if (!id) return std::unexpected(id.error());
    return BlockingWork([state = *state, id = std::move(*id)]() -> Outcome {
      auto undone = undo_now(*state, id);
      if (!undone) return fail(undone.error());
      return reply(*undone);
    });
  }));
  table.add(blocking_command("undo_ops", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto id = args.req<std::string>("planId");
    if (!id) return std::unexpected(id.error());
    auto seqs = args.req<std::vector<std::uint64_t>>("seqs");
    if (!seqs) return std::unexpected(seqs.error());
    return BlockingWork(
        [state = *state, id = std::move(*id), seqs = std::move(*seqs)]() -> Outcome {
          auto undone = undo_steps(*state, id, seqs);
          if (!undone) return fail(undone.error());
          return reply(*undone);
        });
  }));
}

}  // namespace plans

}  // namespace zelto_desktop_lib
