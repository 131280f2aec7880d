#include "zelto_desktop_lib/ai/ask.hpp"

#include "zelto_desktop_lib/ai/config.hpp"
#include "zelto_desktop_lib/ai/plan_scope.hpp"
#include "zelto_desktop_lib/ai/planner.hpp"
#include "zelto_desktop_lib/app_state.hpp"
#include "zelto_desktop_lib/ask_scope.hpp"
#include "zelto_desktop_lib/plans/preview.hpp"
#include "zelto_desktop_lib/presets/facts.hpp"

#include <zelto_ai/plan_reply.hpp>
#include <zelto_base/text.hpp>
#include <zelto_i18n/locale.hpp>

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace zelto_desktop_lib::ai {

namespace {

constexpr std::string_view kNotBuilt = "not available in this build yet";

// A reply that hands the request over to the loose-file preset.
bool hands_over_to_preset(std::string_view reply) {
  const auto doc = zelto_ai::reply_json(reply);
  if (!doc || !doc->is_object()) return false;
  const auto it = doc->find("preset");
  if (it == doc->end() || !it->is_string()) return false;
  return zelto_base::text::lower(zelto_base::text::trim_white_space(it->get<std::string>())) ==
         "tidy-loose";
}

std::string user_name() {
  const char* user = std::getenv("USER");
  return user != nullptr ? std::string(user) : std::string();
}

}  // namespace

Answer refused_answer(std::vector<std::string> tools_used, std::string_view request,
                      std::string text, const std::vector<zelto_ai::refusal::Reason>& declared) {
  Answer a;
  a.text = std::move(text);
  a.tools_used = std::move(tools_used);
  a.refusal = zelto_ai::refusal::refusal(request, declared);
  return a;
}

std::string_view reply_language(const std::optional<std::string>& lang) {
  return zelto_i18n::Locale::of_request(lang ? std::optional<std::string_view>(*lang)
                                             : std::nullopt)
      .code();
}

std::expected<Answer, ApiError> ask_answer(AppState& state,
                                           zelto_platform::keychain::Keychain& keys,
                                           const AskRequest& request) {
  auto scope = ask_scope(state, request.all);
  if (!scope) return std::unexpected(scope.error());

  const zelto_ai::ProviderConfig config = load_config(state.data_dir());
  const std::optional<std::string> key = load_key(keys, config.kind);
  const auto volumes = zelto_scan::volumes::mounted();
  const std::string user = user_name();

  auto facts = facts_of(scope->view, volumes);
  if (scope->roots.size() == 1) facts = with_loose(std::move(facts), scope->view);

  // The judging model picks presets; running them is not built yet.
  if (zelto_ai::is_judge(config.kind))
    return std::unexpected(ApiError::generic(std::string(kNotBuilt)));

  auto asked = ask({config, key, scope->view, volumes, facts.loose, request.prompt,
                    reply_language(request.lang), user});
  if (!asked) return std::unexpected(asked.error().to_api_error());
  if (hands_over_to_preset(asked->text)) {
    return std::unexpected(ApiError::generic(std::string(kNotBuilt)));
  }

  auto plan = zelto_ai::extract_plan(asked->text);
  if (!plan) {
    if (plan.error().kind == zelto_ai::AiError::Kind::NoPlan) {
      return refused_answer(std::move(asked->tools_used), request.prompt, std::move(asked->text),
                            {});
    }
    return std::unexpected(ApiError{plan.error().code(), plan.error().detail()});
  }
  unmask_plan(*plan, user);
  if (plan->ops.empty()) {
    return refused_answer(std::move(asked->tools_used), request.prompt, std::move(plan->summary),
                          zelto_ai::refusal::declared(asked->text));
  }

  std::vector<std::filesystem::path> mounts;
  for (const auto& v : volumes) mounts.emplace_back(v.mount);
  if (auto inside = check_scope_in(*plan, scope->roots, mounts); !inside) {
    return std::unexpected(ApiError{inside.error().code(), inside.error().detail()});
  }
  plan->plan_id = state.new_plan_id();
  Answer answer;
  answer.text = plan->summary;
  answer.preview = ai_plan_view(std::move(*plan), &scope->view, state);
  answer.tools_used = std::move(asked->tools_used);
  return answer;
}

void add_ask_command(CommandTable& table) {
  table.add(blocking_command("ai_ask", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto keys = args.state<zelto_platform::keychain::Keychain>();
    if (!keys) return std::unexpected(keys.error());
    auto prompt = args.req<std::string>("prompt");
    if (!prompt) return std::unexpected(prompt.error());
    auto lang = args.opt<std::string>("lang");
    if (!lang) return std::unexpected(lang.error());
    auto all = args.req<bool>("all");
    if (!all) return std::unexpected(all.error());
    AskRequest request{std::move(*prompt), std::move(*lang), *all};
    return BlockingWork([state = *state, keys = *keys, request = std::move(request)]() -> Outcome {
      auto answer = ask_answer(*state, *keys, request);
      if (!answer) return fail(answer.error());
      auto j = write_json(*answer);
      if (!j) return fail(ApiError::generic(j.error()));
      return reply(*j);
    });
  }));
}

}  // namespace zelto_desktop_lib::ai
