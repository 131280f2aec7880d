#include "zelto_desktop_lib/presets/commands.hpp"

#include "zelto_desktop_lib/ai/preset_store.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/core/store_lock.hpp"
#include "zelto_desktop_lib/presets/answer.hpp"
#include "zelto_desktop_lib/presets/facts.hpp"
#include "zelto_desktop_lib/presets/ops.hpp"
#include "zelto_desktop_lib/presets/vars.hpp"

#include <zelto_ai/presets.hpp>
#include <zelto_base/text.hpp>
#include <zelto_platform/keychain.hpp>

namespace zelto_desktop_lib {

namespace {

using zelto_ai::presets::Dest;

std::optional<zelto_fsops::Path> chosen(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto trimmed = zelto_base::text::trim_white_space(*text);
  if (trimmed.empty()) return std::nullopt;
  return zelto_fsops::Path(std::string(trimmed));
}

Json list_entry(const zelto_ai::presets::Preset& p, std::optional<std::size_t> candidates) {
  Json purposes = Json::array();
  for (const auto& id : p.purposes) purposes.push_back(std::string(id));
  Json j;
  j["id"] = std::string(p.id);
  j["purposes"] = std::move(purposes);
  j["idle_only"] = p.idle_only;
  j["uses_library"] = p.dest == Dest::library;
  j["loose"] = p.loose;
  j["candidates"] = candidates ? Json(*candidates) : Json(nullptr);
  return j;
}

std::expected<ai::Answer, ApiError> run_preset(AppState& state,
                                               zelto_platform::keychain::Keychain& keys,
                                               const PresetInput& input,
                                               const std::optional<std::string>& lang) {
  const auto* preset = zelto_ai::presets::find(input.id);
  if (preset == nullptr) return std::unexpected(ApiError{"err-generic", input.id});
  auto view = current_scan(state);
  if (!view) return std::unexpected(view.error());
  auto facts = facts_of(*view, zelto_scan::volumes::mounted());
  if (preset->loose) facts = with_loose(std::move(facts), *view);
  zelto_ai::Vars vars;
  {
    auto held = StoreLock::take(state.presets_lock, state.data_dir() / ai::kPresetsStore);
    if (!held) return std::unexpected(ApiError::io("err-generic", held.error()));
    vars = apply_input(preset_vars(state.data_dir(), facts, lang), input);
    if (auto saved = ai::save_vars(state.data_dir(), vars); !saved) {
      return std::unexpected(ApiError::generic(saved.error()));
    }
  }
  return preset_answer(state, keys, *preset, facts, vars, "", input.judge, lang);
}

std::expected<Json, ApiError> uncounted_list(AppState& state,
                                             const std::optional<std::string>& lang) {
  zelto_ai::presets::ScanFacts facts;
  facts.drives = facts_of(view::ScanView{}, zelto_scan::volumes::mounted()).drives;
  auto vars_json = zelto_ai::write_json(preset_vars(state.data_dir(), facts, lang));
  if (!vars_json) return std::unexpected(ApiError::generic(vars_json.error()));
  Json presets = Json::array();
  for (const auto& p : zelto_ai::presets::catalogue())
    presets.push_back(list_entry(p, std::nullopt));
  Json j;
  j["presets"] = std::move(presets);
  j["vars"] = std::move(*vars_json);
  return j;
}

}  // namespace

zelto_ai::Vars apply_input(zelto_ai::Vars vars, const PresetInput& input) {
  vars.loose_images_only = input.images_only;
  vars.idle_days = input.idle_days;
  vars.min_bytes = gib_to_bytes(input.min_gb);
  if (auto t = chosen(input.target)) vars.target = std::move(*t);
  if (auto l = chosen(input.library)) vars.library = std::move(*l);
  return vars;
}

std::expected<Json, ApiError> preset_list(AppState& state, const std::optional<std::string>& lang) {
  auto view = current_scan(state);
  // Without an open map the presets are still listed, with nothing counted.
  if (!view) return uncounted_list(state, lang);
  // On a network volume the root is not listed; the loose presets stay uncounted when its
  // loose files could be tidied at all.
  const bool uncounted = view->network && may_tidy(*view);
  auto facts = facts_of(*view, zelto_scan::volumes::mounted());
  if (!view->network) facts = with_loose(std::move(facts), *view);
  const zelto_ai::Vars vars = preset_vars(state.data_dir(), facts, lang);
  auto vars_json = zelto_ai::write_json(vars);
  if (!vars_json) return std::unexpected(ApiError::generic(vars_json.error()));

  Json presets = Json::array();
  for (const auto& p : zelto_ai::presets::catalogue()) {
    std::optional<std::size_t> count;
    if (!(p.loose && uncounted)) {
      const PresetOps ops = preset_ops(p, facts, vars, state.now_seconds());
      count = ops.candidates.size() + ops.further.size();
    }
    presets.push_back(list_entry(p, count));
  }
  Json j;
  j["presets"] = std::move(presets);
  j["vars"] = std::move(*vars_json);
  return j;
}

void add_preset_commands(CommandTable& table) {
  table.add(task_command("preset_list", [](Args& args) -> Outcome {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto lang = args.opt<std::string>("lang");
    if (!lang) return std::unexpected(lang.error());
    auto listed = preset_list(**state, *lang);
    if (!listed) return fail(listed.error());
    return reply(*listed);
  }));
  table.add(blocking_command("preset_run", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto keys = args.state<zelto_platform::keychain::Keychain>();
    if (!keys) return std::unexpected(keys.error());
    auto input = args.req<PresetInput>("input");
    if (!input) return std::unexpected(input.error());
    auto lang = args.opt<std::string>("lang");
    if (!lang) return std::unexpected(lang.error());
    return BlockingWork([state = *state, keys = *keys, input = std::move(*input),
                         lang = std::move(*lang)]() -> Outcome {
      auto answer = run_preset(*state, *keys, input, lang);
      if (!answer) return fail(answer.error());
      auto j = ai::write_json(*answer);
      if (!j) return fail(ApiError::generic(j.error()));
      return reply(*j);
    });
  }));
}

}  // namespace zelto_desktop_lib
