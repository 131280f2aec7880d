#include "zelto_desktop_lib/presets/answer.hpp"

namespace zelto_desktop_lib {

// Preset runs come with the presets commands; until then a preset the assistant chose is
// answered plainly as not built rather than with a half-made plan.
std::expected<ai::Answer, ApiError> preset_answer(AppState& /*state*/,
                                                  const zelto_ai::presets::Preset& /*preset*/,
                                                  const zelto_ai::presets::ScanFacts& /*facts*/,
                                                  const zelto_ai::Vars& /*vars*/,
                                                  std::string_view /*request*/, bool /*judge*/,
                                                  const std::optional<std::string>& /*lang*/) {
  return std::unexpected(ApiError::generic("not available in this build yet"));
}

}  // namespace zelto_desktop_lib
