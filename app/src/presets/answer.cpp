#include "zelto_desktop_lib/presets/answer.hpp"

#include "zelto_desktop_lib/ai/config.hpp"
#include "zelto_desktop_lib/ai/http.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/plans/preview.hpp"
#include "zelto_desktop_lib/presets/ops.hpp"

#include <zelto_ai/qiv.hpp>
#include <zelto_i18n/i18n.hpp>

#include <charconv>
#include <cstdlib>

namespace zelto_desktop_lib {

namespace {

std::string user_name() {
  const char* user = std::getenv("USER");
  return user != nullptr ? std::string(user) : std::string();
}

std::optional<std::size_t> candidate_index(std::string_view id) {
  if (id.size() < 2) return std::nullopt;
  std::string_view digits = id.substr(1);
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::size_t v = 0;
  const auto* end = digits.data() + digits.size();
  auto [p, ec] = std::from_chars(digits.data(), end, v);
  if (ec != std::errc() || p != end) return std::nullopt;
  return v;
}

}  // namespace

std::vector<std::pair<std::size_t, float>> judged(
    const std::vector<zelto_ai::qiv::Question>& batch,
    const std::map<std::string, zelto_ai::qiv::Answer>& answers) {
  std::vector<std::pair<std::size_t, float>> out;
  for (const auto& q : batch) {
    const auto index = candidate_index(q.id);
    if (!index) continue;
    const auto it = answers.find(q.id);
    if (it == answers.end() || it->second.kind != zelto_ai::qiv::Answer::Kind::noul) continue;
    out.emplace_back(*index, it->second.probability);
  }
  return out;
}

std::expected<ai::Answer, ApiError> preset_answer(
    AppState& state, zelto_platform::keychain::Keychain& keys,
    const zelto_ai::presets::Preset& preset, const zelto_ai::presets::ScanFacts& facts,
    const zelto_ai::Vars& vars, std::string_view request, bool judge,
    const std::optional<std::string>& lang, const progress::AppSlot& slot) {
  const zelto_i18n::I18n t(
      zelto_i18n::Locale::of_request(lang ? std::optional<std::string_view>(*lang) : std::nullopt));
  const std::string title = t.t("preset-" + std::string(preset.id));

  ai::Answer answer;
  answer.preset = std::string(preset.id);
  const PresetOps found = preset_ops(preset, facts, vars, state.now_seconds());
  if (found.candidates.empty() && found.further.empty()) {
    answer.text = title + " — " + t.t("ai-no-candidates");
    return answer;
  }

  PresetOps taken;
  taken.further = found.further;
  if (!found.candidates.empty() && judge && !preset.loose) {
    const zelto_ai::ProviderConfig config = ai::load_config(state.data_dir());
    const std::optional<std::string> key = ai::load_key(keys, config.kind);
    const float threshold = config.threshold.value_or(0.5F);
    const std::string user = user_name();
    const auto asked_state = zelto_ai::presets::state(
        request, zelto_ai::presets::masked(facts, user), zelto_ai::presets::masked(vars, user));
    for (const auto& batch : zelto_ai::presets::candidate_batches(preset, found.candidates)) {
      auto built = zelto_ai::qiv::request(config, key, asked_state, batch);
      if (!built) return std::unexpected(ai::Fail{built.error()}.to_api_error());
      auto reply = ai::send(*built);
      if (!reply) return std::unexpected(reply.error().to_api_error());
      for (const auto& [index, confidence] : judged(batch, zelto_ai::qiv::answers(*reply))) {
        if (index >= found.candidates.size() || confidence < threshold) continue;
        taken.candidates.push_back(found.candidates[index]);
        answer.confidences.push_back(confidence);
      }
    }
    answer.text =
        t.t_args("ai-qiv-summary", {{"preset", title},
                                    {"total", static_cast<double>(found.candidates.size())},
                                    {"picked", static_cast<double>(taken.candidates.size())}});
  } else {
    taken.candidates = found.candidates;
    answer.text =
        t.t_args("ai-preset-summary",
                 {{"preset", title},
                  {"count", static_cast<double>(found.candidates.size() + found.further.size())}});
  }

  auto ops = all_ops(taken);
  if (ops.empty()) return answer;
  zelto_fsops::Plan plan{state.new_plan_id(), answer.text, std::move(ops)};
  answer.preview = ai_plan_view(std::move(plan), nullptr, state, slot);
  return answer;
}

}  // namespace zelto_desktop_lib
