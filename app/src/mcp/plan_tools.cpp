/*
 * Lets an agent preview, run, list and undo plans of file operations. Preview and run share
 * parse_plan, so both apply the same limits on the number of ops and the folders they may touch. A
 * run checks the plan, notes which client asked, executes it and then emits "mcp-ran"; an undo
 * emits the same event with an undone count. The plan_id from a run or from the history is what
 * undo_plan takes.
 */
#include "zelto_desktop_lib/mcp/plan_tools.hpp"

#include "zelto_desktop_lib/ai/plan_scope.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/path_parts.hpp"
#include "zelto_desktop_lib/core/progress.hpp"
#include "zelto_desktop_lib/mcp/rpc.hpp"
#include "zelto_desktop_lib/plans/history.hpp"
#include "zelto_desktop_lib/plans/note_store.hpp"
#include "zelto_desktop_lib/plans/preview.hpp"
#include "zelto_desktop_lib/plans/run.hpp"

#include <zelto_base/record.hpp>
#include <zelto_scan/volumes.hpp>

#include <algorithm>

namespace zelto_desktop_lib::mcp {

using nlohmann::json;

namespace {

constexpr std::uint64_t kDefaultHistory = 20;
constexpr std::uint64_t kMaxHistory = 50;
constexpr std::string_view kOutside =
    " (sources must be inside root; destinations inside root or a local drive; "
    "links-from-duplicates ops are not allowed)";

// Gives null both for a missing key and for a value that is not an object, so callers need one
// test. The pointer leads into the given object and is valid only as long as that lives.
const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The summary is optional: a missing or non-text one becomes empty instead of an error, and
// run_plan then writes its own.
std::string summary_arg(const json& arguments) {
  const json* v = member(arguments, "summary");
  if (v == nullptr || !v->is_string()) return "";
  return first_chars(path_parts::trim_white_space(v->get_ref<const std::string&>()), kSummaryChars);
}

std::expected<std::vector<zelto_fsops::Op>, std::string> ops_arg(const json& arguments) {
  const json* v = member(arguments, "ops");
  // A missing list is passed on as the text "null", so the decoder judges a missing list and a
  // malformed one in the same place.
  const std::string text = v == nullptr ? "null" : v->dump();
  auto ops = zelto_base::record::decode<std::vector<zelto_fsops::Op>>(text);
  if (!ops) return std::unexpected("`ops` is not a list of relocate/rename ops: " + ops.error());
  return ops;
}

json issues_json(const std::vector<zelto_fsops::check::Issue>& issues) {
  json out = json::array();
  for (const auto& i : issues) out.push_back(json(zelto_base::record::Json(i)));
  return out;
}

// The ready flag is true exactly when the issue list is empty, the same condition under which
// run_plan goes ahead.
json preview_reply(const plans::PlanView& view) {
  json rows = json::array();
  for (const auto& row : view.ops) rows.push_back(plans::free_json(row));
  return json{{"issues", issues_json(view.issues)},
              {"ops", std::move(rows)},
              {"ready", view.issues.empty()},
              {"total", size_text(view.total_bytes)},
              {"total_bytes", view.total_bytes}};
}

std::string failure(const ApiError& e) {
  return std::string(e.code) + ": " + e.detail;
}

}  // namespace

// Turns the arguments into a root and a plan, or into an error text for the agent. The cheap tests
// on the arguments come first, and the mounted drives are only listed once those have passed.
std::expected<std::pair<std::string, zelto_fsops::Plan>, std::string> parse_plan(
    AppState& state, const json& arguments) {
  auto root = folder_arg(arguments, "root");
  if (!root) return std::unexpected(root.error());
  std::string summary = summary_arg(arguments);
  auto ops = ops_arg(arguments);
  if (!ops) return std::unexpected(ops.error());
  if (ops->empty()) return std::unexpected("`ops` is empty");
  // The message spells the number out, so it has to be changed together with kMaxPlanOps.
  if (ops->size() > kMaxPlanOps) return std::unexpected("at most 200 ops per plan");
  // Each parse draws a new id, so a preview and a later run of the same ops are separate plans.
  zelto_fsops::Plan plan{state.new_plan_id(), std::move(summary), std::move(*ops)};

  std::vector<std::filesystem::path> drives;
  // Read anew for each plan, so a drive mounted since the last call already counts.
  for (const auto& v : zelto_scan::volumes::mounted()) drives.emplace_back(v.mount);
  if (auto inside = ai::check_scope_in(plan, {std::filesystem::path(*root)}, drives); !inside) {
    // Only this kind gets the folder rules appended, as they explain how to mend the plan. Other
    // errors are passed on as they are.
    if (inside.error().kind == zelto_ai::AiError::Kind::PlanOutside) {
      return std::unexpected("outside the allowed folders: " + inside.error().detail() +
                             std::string(kOutside));
    }
    return std::unexpected(inside.error().detail());
  }
  return std::make_pair(std::move(*root), std::move(plan));
}

ToolOutcome preview_plan(const Context& ctx, const json& arguments) {
  if (!ctx.state) return std::unexpected(std::string(kNoState));
  auto parsed = parse_plan(*ctx.state, arguments);
  if (!parsed) return std::unexpected(parsed.error());
  // Sizes from the shown map when it knows them, else measured; nothing is recorded.
  return preview_reply(ai_plan_view(std::move(parsed->second), nullptr, *ctx.state));
}

ToolOutcome run_plan(const Context& ctx, const json& arguments, const std::string& client) {
  if (!ctx.state) return std::unexpected(std::string(kNoState));
  AppState& state = *ctx.state;
  auto parsed = parse_plan(state, arguments);
  if (!parsed) return std::unexpected(parsed.error());
  auto& [root, plan] = *parsed;
  // Fills in a text such as "MCP: 3 ops under /data", so the note, the event and the reply all
  // have something to show.
  if (plan.summary.empty()) {
    plan.summary = "MCP: " + std::to_string(plan.ops.size()) + " ops under " + root;
  }
  if (plan.ops.size() >= 2) progress::emit("check", 0, plan.ops.size(), "");
  // Nothing ties a run to an earlier preview, and the disk may have changed since, so the check is
  // made here too. A single issue stops the whole plan before its first op.
  const auto issues = plans::check_plan(state, plan.ops);
  if (!issues.empty()) {
    std::string listed;
    try {
      // dump throws on text that is not valid UTF-8, which a file name can contain. The refusal
      // then goes out without the list, rather than the exception leaving this function.
      listed = issues_json(issues).dump();
    } catch (const json::exception&) {
      listed.clear();
    }
    return std::unexpected("plan has issues, nothing was changed: " + listed);
  }
  // The run goes on whatever happens to the note.
  (void)plans::record_note(state, plan.plan_id, plans::Note{"mcp", client, plan.summary});
  // Comes after the note, so a run that fails has already had its client and summary put forward
  // for recording.
  auto done = execute(state, plan);
  if (!done) return std::unexpected(failure(done.error()));
  // Sent only after a successful run; the error return above skips it. The ordered type keeps the
  // keys in the order written here, where plain json would sort them.
  ctx.emit("mcp-ran", nlohmann::ordered_json{{"client", client},
                                             {"done", *done},
                                             {"plan_id", plan.plan_id},
                                             {"summary", plan.summary}});
  return json{{"plan_id", plan.plan_id},
              {"done", *done},
              {"summary", plan.summary},
              {"recorded", "Zelto work history (작업 기록)"},
              {"undo", "call undo_plan with this plan_id to revert every op"}};
}

ToolOutcome history(const Context& ctx, const json& arguments) {
  if (!ctx.state) return std::unexpected(std::string(kNoState));
  // Without a limit 20 plans are listed; 0 is raised to 1 and 500 is cut to 50.
  const std::uint64_t limit = std::clamp<std::uint64_t>(
      count_arg(arguments, "limit").value_or(kDefaultHistory), 1, kMaxHistory);
  auto items = history_items(*ctx.state, limit);
  if (!items) return std::unexpected(items.error().detail);
  json rows = json::array();
  for (const auto& item : *items) {
    // An item that carries no source is reported as "screen", while a missing client or summary
    // becomes null.
    rows.push_back(json{{"plan_id", item.plan_id},
                        {"at", utc_text(item.at)},
                        {"ops", item.ops},
                        {"first", plans::free_json(item.first)},
                        {"can_undo", item.can_undo},
                        {"source", item.source.value_or("screen")},
                        {"client", item.client ? json(*item.client) : json(nullptr)},
                        {"summary", item.summary ? json(*item.summary) : json(nullptr)}});
  }
  return json{{"plans", std::move(rows)}};
}

ToolOutcome undo_plan(const Context& ctx, const json& arguments, const std::string& client) {
  if (!ctx.state) return std::unexpected(std::string(kNoState));
  const json* v = member(arguments, "plan_id");
  const std::string id =
      v != nullptr && v->is_string()
          ? std::string(path_parts::trim_white_space(v->get_ref<const std::string&>()))
          : std::string();
  // The id is trimmed first, so one made of blanks alone is refused like a missing one.
  if (id.empty()) return std::unexpected("`plan_id` is required");
  auto undone = undo_now(*ctx.state, id);
  if (!undone) return std::unexpected(failure(undone.error()));
  // Carries the same keys as the event of a run, with done at 0 and an empty summary. The extra
  // undone key is what tells the two apart.
  ctx.emit(
      "mcp-ran",
      nlohmann::ordered_json{
          {"client", client}, {"done", 0}, {"plan_id", id}, {"summary", ""}, {"undone", *undone}});
  return json{{"plan_id", id}, {"undone", *undone}};
}

}  // namespace zelto_desktop_lib::mcp
