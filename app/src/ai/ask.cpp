/*
 * Answers one free-text request about the scanned folders and registers the command that triggers
 * it. A request first gets its scope, provider configuration, key, mounted volumes and facts, and
 * then takes one of two paths. A judging model only chooses among presets, while any other model
 * replies in text that is read first as a picked preset, then as a plan, and otherwise as a
 * refusal. A plan gets an id and a preview only after its scope check passes.
 */
#include "zelto_desktop_lib/ai/ask.hpp"

#include "zelto_desktop_lib/ai/ask_scope.hpp"
#include "zelto_desktop_lib/ai/config.hpp"
#include "zelto_desktop_lib/ai/plan_scope.hpp"
#include "zelto_desktop_lib/ai/planner.hpp"
#include "zelto_desktop_lib/ai/qiv_choose.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/plans/preview.hpp"
#include "zelto_desktop_lib/presets/answer.hpp"
#include "zelto_desktop_lib/presets/facts.hpp"
#include "zelto_desktop_lib/presets/vars.hpp"

#include <zelto_ai/plan_reply.hpp>
#include <zelto_ai/presets.hpp>
#include <zelto_ai/tidy.hpp>
#include <zelto_i18n/i18n.hpp>

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace zelto_desktop_lib::ai {

namespace {

// Empty when USER is not set; the same value must go to masking and unmasking within one request.
std::string user_name() {
  const char* user = std::getenv("USER");
  return user != nullptr ? std::string(user) : std::string();
}

// A choice stated in the model's reply wins over the wording of the prompt: with `all`, the result
// is false even if the prompt asks for images only. The prompt decides only for `not_stated`.
bool images_only(zelto_ai::presets::ImagesOnly only, std::string_view prompt) {
  switch (only) {
    case zelto_ai::presets::ImagesOnly::images:
      return true;
    case zelto_ai::presets::ImagesOnly::all:
      return false;
    case zelto_ai::presets::ImagesOnly::not_stated:
      break;
  }
  return zelto_ai::tidy::asks_images_only(prompt);
}

// The judging model picks a preset for the request, or says none fits.
std::expected<Answer, ApiError> judge_answer(AppState& state, Keychain& keys,
                                             const AskRequest& request,
                                             const zelto_ai::ProviderConfig& config,
                                             const std::optional<std::string>& key,
                                             zelto_ai::presets::ScanFacts facts,
                                             const AskScope& scope, const std::string& user) {
  // Needs at least one root in the scope; with several, the judged facts carry the first one only.
  facts.root = scope.roots.front();
  zelto_ai::Vars vars = preset_vars(state.data_dir(), facts, request.lang);
  vars.loose_images_only = zelto_ai::tidy::asks_images_only(request.prompt);
  // The model's state is built from masked copies; the unmasked facts and vars stay intact for
  // preset_answer below.
  const auto asked_state =
      zelto_ai::presets::state(request.prompt, zelto_ai::presets::masked(facts, user),
                               zelto_ai::presets::masked(vars, user));
  auto chosen = qiv_choose(config, key, asked_state);
  if (!chosen) return std::unexpected(chosen.error().to_api_error());
  // A null pointer is the model's "none fits", which becomes a refusal rather than an error.
  if (*chosen != nullptr) {
    return preset_answer(state, keys, **chosen, facts, vars, request.prompt, true, request.lang);
  }
  const zelto_i18n::I18n t(zelto_i18n::Locale::of_request(
      request.lang ? std::optional<std::string_view>(*request.lang) : std::nullopt));
  return refused_answer({}, request.prompt, t.t("ai-qiv-none"), {});
}

}  // namespace

// `declared` is empty when the model gave no reasons of its own, so the refusal then rests on the
// request text.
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
  // Loose facts are added for a single root only; a scope of several keeps what facts_of gave.
  if (scope->roots.size() == 1) facts = with_loose(std::move(facts), scope->view);

  if (zelto_ai::is_judge(config.kind)) {
    return judge_answer(state, keys, request, config, key, std::move(facts), *scope, user);
  }

  auto asked = ask({config, key, scope->view, volumes, facts.loose, request.prompt,
                    reply_language(request.lang), user});
  if (!asked) return std::unexpected(asked.error().to_api_error());
  // Checked before the plan, so a reply that names a preset never reaches extract_plan.
  if (const auto handed = zelto_ai::presets::picked_preset(asked->text)) {
    zelto_ai::Vars vars = preset_vars(state.data_dir(), facts, request.lang);
    vars.loose_images_only = images_only(handed->only, request.prompt);
    auto answer = preset_answer(state, keys, *handed->preset, facts, vars, request.prompt, false,
                                request.lang);
    // Preset answers know nothing of the conversation before them, so its tools are added here; an
    // error passes through unchanged.
    if (answer) answer->tools_used = std::move(asked->tools_used);
    return answer;
  }

  auto plan = zelto_ai::extract_plan(asked->text);
  if (!plan) {
    // Plain text without a plan is a valid reply and is shown as a refusal; any other extraction
    // error fails the request.
    if (plan.error().kind == zelto_ai::AiError::Kind::NoPlan) {
      return refused_answer(std::move(asked->tools_used), request.prompt, std::move(asked->text),
                            {});
    }
    return std::unexpected(ApiError{plan.error().code(), plan.error().detail()});
  }
  // Must come before the summary is shown and the scope is checked, as both need the real user
  // name back in place of the mask.
  unmask_plan(*plan, user);
  // A plan without operations is a refusal too: its summary becomes the text, and the reasons are
  // read from the full reply, which is still intact here.
  if (plan->ops.empty()) {
    return refused_answer(std::move(asked->tools_used), request.prompt, std::move(plan->summary),
                          zelto_ai::refusal::declared(asked->text));
  }

  std::vector<std::filesystem::path> mounts;
  for (const auto& v : volumes) mounts.emplace_back(v.mount);
  if (auto inside = check_scope_in(*plan, scope->roots, mounts); !inside) {
    return std::unexpected(ApiError{inside.error().code(), inside.error().detail()});
  }
  // Taken only now, so refused and out-of-scope plans use up no id.
  plan->plan_id = state.new_plan_id();
  Answer answer;
  // Copied before the plan is moved into the preview on the next line.
  answer.text = plan->summary;
  answer.preview = ai_plan_view(std::move(*plan), &scope->view, state);
  answer.tools_used = std::move(asked->tools_used);
  return answer;
}

void add_ask_command(CommandTable& table) {
  // Arguments are read before the work is created, so a bad one fails without any model call. The
  // work owns its request, because `args` is only borrowed here.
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
