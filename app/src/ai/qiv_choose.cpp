#include "zelto_desktop_lib/ai/qiv_choose.hpp"

#include <zelto_ai/qiv.hpp>

namespace zelto_desktop_lib::ai {

std::expected<const zelto_ai::presets::Preset*, Fail> qiv_choose(
    const zelto_ai::ProviderConfig& config, const std::optional<std::string>& key,
    const nlohmann::json& state) {
  const std::vector<zelto_ai::qiv::Question> questions = {
      {"preset", zelto_ai::presets::preset_question()}};
  auto request = zelto_ai::qiv::request(config, key, state, questions);
  if (!request) return std::unexpected(Fail{request.error()});
  auto reply = send(*request);
  if (!reply) return std::unexpected(reply.error());
  const auto answers = zelto_ai::qiv::answers(*reply);
  const auto it = answers.find("preset");
  if (it == answers.end() || it->second.kind != zelto_ai::qiv::Answer::Kind::choice) {
    return nullptr;
  }
  return zelto_ai::presets::find(it->second.choice);
}

}  // namespace zelto_desktop_lib::ai
