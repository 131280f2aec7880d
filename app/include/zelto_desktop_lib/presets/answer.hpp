// A preset turned into the assistant's answer: its plan preview, or why nothing matches.
#pragma once

#include "zelto_desktop_lib/ai/records.hpp"
#include "zelto_desktop_lib/api_error.hpp"

#include <zelto_ai/facts.hpp>
#include <zelto_ai/presets.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib {

class AppState;

// The answer of one preset run over the facts and variables; with `judge` the judging
// model decides which candidates go. `request` is the user's words (empty from a menu).
std::expected<ai::Answer, ApiError> preset_answer(AppState& state,
                                                  const zelto_ai::presets::Preset& preset,
                                                  const zelto_ai::presets::ScanFacts& facts,
                                                  const zelto_ai::Vars& vars,
                                                  std::string_view request, bool judge,
                                                  const std::optional<std::string>& lang);

}  // namespace zelto_desktop_lib
