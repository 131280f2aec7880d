#include "zelto_desktop_lib/plans/recover.hpp"

#include "zelto_desktop_lib/plans/op_paths.hpp"
#include "zelto_desktop_lib/plans/records.hpp"
#include "zelto_desktop_lib/plans/run.hpp"

namespace zelto_desktop_lib::plans {

namespace {

zelto_fsops::Executor::PlanFilter filter_of(HeldPlans& held) {
  return [&held](std::string_view plan_id) { return held.take(plan_id); };
}

}  // namespace

std::expected<zelto_base::record::Json, ApiError> recover_list(AppState& state) {
  auto executor = state.executor();
  if (!executor) return std::unexpected(executor.error());
  HeldPlans held(state.running_plans);
  auto steps = executor->interrupted(filter_of(held));
  if (!steps) return std::unexpected(api_error(steps.error()));
  zelto_base::record::Json rows = zelto_base::record::Json::array();
  for (const auto& step : *steps) {
    zelto_base::record::Json row = zelto_base::record::Json::object();
    row["plan_id"] = step.plan_id;
    row["seq"] = step.seq;
    row["state"] = step.state;
    row["op"] = op_view(step.seq, step.op, 0);
    row["at"] = step.at;
    row["undo"] = step.undo;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::expected<zelto_fsops::recovery::RecoverReport, ApiError> recover_apply(AppState& state,
                                                                            bool keep) {
  auto executor = state.executor();
  if (!executor) return std::unexpected(executor.error());
  HeldPlans held(state.running_plans);
  auto steps = executor->interrupted(filter_of(held));
  if (!steps) return std::unexpected(api_error(steps.error()));
  std::vector<std::filesystem::path> paths;
  for (const auto& step : *steps) {
    for (auto& p : op_paths(step.op)) paths.push_back(std::move(p));
  }
  const WorkGuard busy(state.busy);
  auto quiet = state.hush(paths);
  auto report = executor->recover(keep, filter_of(held));
  if (!report) return std::unexpected(api_error(report.error()));
  std::vector<std::string> texts;
  texts.reserve(paths.size());
  for (const auto& p : paths) texts.push_back(p.native());
  state.refresh_paths(texts, true);
  return std::move(*report);
}

void add_recover_commands(CommandTable& table) {
  table.add(
      blocking_command("recover_list", [](Args& args) -> std::expected<BlockingWork, Failure> {
        auto state = args.state<AppState>();
        if (!state) return std::unexpected(state.error());
        return BlockingWork([state = *state]() -> Outcome {
          auto rows = recover_list(*state);
          if (!rows) return fail(rows.error());
          return reply(*rows);
        });
      }));
  table.add(
      blocking_command("recover_apply", [](Args& args) -> std::expected<BlockingWork, Failure> {
        auto state = args.state<AppState>();
        if (!state) return std::unexpected(state.error());
        auto keep = args.req<bool>("keep");
        if (!keep) return std::unexpected(keep.error());
        return BlockingWork([state = *state, keep = *keep]() -> Outcome {
          auto report = recover_apply(*state, keep);
          if (!report) return fail(report.error());
          zelto_base::record::Json j = *report;
          return reply(j);
        });
      }));
}

}  // namespace zelto_desktop_lib::plans
