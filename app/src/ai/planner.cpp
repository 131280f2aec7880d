/*
 * Asks the model for an answer and lets it look up folders with tools over several rounds. ask
 * sends the conversation, has run_round carry out the calls in the reply, adds their results and
 * repeats until a turn comes without calls. A provider without tools, or one that rejects them in
 * the first round, gets a single plain request instead. The number of rounds, a deadline and a
 * byte budget for each round limit the work.
 */
#include "zelto_desktop_lib/ai/planner.hpp"

#include "zelto_desktop_lib/ai/conntest.hpp"
#include "zelto_desktop_lib/ai/planner_input.hpp"
#include "zelto_desktop_lib/ai/run_tool.hpp"

#include <zelto_ai/conversation.hpp>
#include <zelto_ai/prompt.hpp>
#include <zelto_ai/wire.hpp>

#include <algorithm>
#include <array>

namespace zelto_desktop_lib::ai {

namespace {

using nlohmann::json;
namespace tools = zelto_ai::tools;
using Clock = std::chrono::steady_clock;

// Only these names are reported in tools_used; a call with another name still goes to run_tool but
// is not listed.
constexpr std::array<std::string_view, 4> kToolNames{"drives", "find_dirs", "folder_info",
                                                     "list_children"};

// One request with the prompt for use without tools; the list of used tools in its reply stays
// empty.
std::expected<PlannerReply, Fail> plain(const PlannerCall& call, const std::string& input) {
  const std::string system = zelto_ai::prompt::system_prompt(call.config.kind, false);
  auto request = zelto_ai::wire::build_request(call.config, call.key, system, input);
  if (!request) return std::unexpected(Fail{request.error()});
  auto reply = send(*request);
  if (!reply) return std::unexpected(reply.error());
  auto text = zelto_ai::wire::parse_text(call.config.kind, *reply);
  if (!text) return std::unexpected(Fail{text.error()});
  return PlannerReply{std::move(*text), {}};
}

// Runs the calls of one round in order within the round's byte budget.
std::vector<tools::ToolResult> run_round(const std::vector<tools::ToolCall>& calls,
                                         const ToolScope& scope, std::vector<std::string>& used) {
  // Every call gets a result, an error if it was not run, so that none is left unanswered in the
  // conversation.
  std::vector<tools::ToolResult> results;
  std::size_t budget = kRoundBudget;
  for (std::size_t j = 0; j < calls.size(); ++j) {
    json result;
    if (j >= kCallsPerRound) {
      result = tools::error("too many tool calls in one round");
    } else if (budget < kLeastBudget) {
      result = tools::error("tool result budget for this round is used up; use what you have");
    } else {
      const auto& name = calls[j].name;
      if (std::find(kToolNames.begin(), kToolNames.end(), name) != kToolNames.end()) {
        used.push_back(name);
      }
      result = run_tool(calls[j], scope, budget);
    }
    // Errors are charged too. The min keeps the unsigned budget from wrapping: with 100 left and a
    // result of 130 bytes it becomes 0.
    budget -= std::min(budget, zelto_ai::wire::dump(result).size());
    results.push_back({calls[j], std::move(result)});
  }
  return results;
}

}  // namespace

std::expected<PlannerReply, Fail> ask(const PlannerCall& call, const MonotonicClock& now) {
  const std::string input = planner_input(
      call.view, call.volumes, call.loose,
      {call.request, call.reply_language, call.user, call.config.big_payload, call.config.kind});
  if (!zelto_ai::spec(call.config.kind).tools()) return plain(call, input);

  const std::string system = zelto_ai::prompt::system_prompt(call.config.kind, true);
  const auto specs = tools::specs();
  json conversation = tools::first_messages(call.config.kind, input);
  const ToolScope scope(call.view, call.volumes, std::string(call.user));
  PlannerReply out;
  // Time comes from the now argument throughout, so the deadline follows whatever clock the caller
  // supplies.
  const Clock::time_point deadline = now() + kPlannerLimit;
  // Set once Gemini refused a JSON reply together with tools: no later round asks for one.
  bool json_mode_off = false;

  for (int round = 0; round < kMaxRounds; ++round) {
    const Clock::time_point at = now();
    // Past the deadline this is zero and not negative. One more request is still sent then,
    // without tools, so that the model can answer from what it has.
    const Clock::duration remaining = at < deadline ? deadline - at : Clock::duration::zero();
    // Tools are withheld in the last round, or when the time left is shorter than one last request
    // needs.
    const bool withheld = round == kMaxRounds - 1 || remaining < kLastRequest;
    auto request =
        tools::build_tool_request(call.config, call.key, system, conversation, specs, withheld);
    if (!request) return std::unexpected(Fail{request.error()});
    if (json_mode_off) tools::drop_json_mode(*request);
    // The limit does not drop below kLastRequest, so the final answer may arrive after the
    // deadline.
    const auto limit = remaining > kLastRequest ? remaining : Clock::duration(kLastRequest);
    auto reply = http_post(*request, limit);
    if (!reply) return std::unexpected(Fail{reply.error()});
    if (!json_mode_off && (reply->status < 200 || reply->status > 299) &&
        tools::json_mode_refused(call.config.kind, *request, reply->status,
                                 conntest::error_message(reply->json, reply->text))) {
      // Set before the second attempt, so this retry happens once per ask; later rounds drop JSON
      // mode as soon as their request is built.
      json_mode_off = true;
      tools::drop_json_mode(*request);
      reply = http_post(*request, limit);
      if (!reply) return std::unexpected(Fail{reply.error()});
    }
    if (reply->status < 200 || reply->status > 299) {
      const std::string message = conntest::error_message(reply->json, reply->text);
      // The fallback is limited to the first round because plain starts again from the input alone
      // and would lose the tool results gathered later.
      if (round == 0 && tools::tools_rejected(reply->status, message)) return plain(call, input);
      return std::unexpected(Fail{http_error(*request, *reply)});
    }
    auto turn = tools::parse_tool_turn(call.config.kind, reply->json);
    if (!turn) return std::unexpected(Fail{turn.error()});
    // A turn without calls is the final answer, in whichever round it comes.
    if (turn->calls.empty()) {
      out.text = std::move(turn->text);
      return out;
    }
    // Calls in a round that forbade them are dropped: the model had its last chance.
    if (withheld) return out;
    const auto results = run_round(turn->calls, scope, out.tools_used);
    std::optional<std::string> note;
    // The note goes out with the results of the round before last, since the next request is the
    // one without tools. If kMaxRounds were 6, round 4 would add the note and round 5 would have
    // to answer.
    if (round == kMaxRounds - 2) note = std::string(kBudgetNote);
    tools::append_results(call.config.kind, conversation, reply->json, results, note);
  }
  return out;
}

}  // namespace zelto_desktop_lib::ai
