/*
 * Registers the commands through which the interface reads the plan history and the steps of one
 * plan. Both turn their rows into a JSON array and pass errors on as failures.
 */
#include "zelto_desktop_lib/plans/history.hpp"

namespace zelto_desktop_lib::plans {

namespace {

// The interface's list; the MCP history tool asks fewer.
constexpr std::size_t kHistoryLimit = 50;

// Starting from an explicit array makes an empty list come out as [] and not null.
template <class T>
Json array_of(const std::vector<T>& rows) {
  zelto_base::record::Json j = zelto_base::record::Json::array();
  for (const auto& row : rows) j.push_back(row);
  return j;
}

}  // namespace

void add_history_commands(CommandTable& table) {
  table.add(task_command("history", [](Args& args) -> Outcome {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto items = history_items(**state, kHistoryLimit);
    if (!items) return fail(items.error());
    return reply(array_of(*items));
  }));
  table.add(blocking_command("history_ops", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto plan_id = args.req<std::string>("planId");
    if (!plan_id) return std::unexpected(plan_id.error());
    // Arguments are read and checked before the work is made, and the work captures copies, so it
    // does not depend on args when it runs later.
    return BlockingWork([state = *state, plan_id = *plan_id]() -> Outcome {
      auto rows = history_ops(*state, plan_id);
      if (!rows) return fail(rows.error());
      return reply(array_of(*rows));
    });
  }));
}

}  // namespace zelto_desktop_lib::plans
