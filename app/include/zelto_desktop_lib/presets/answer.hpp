// A preset turned into the assistant's answer: its plan preview, or why nothing matches.
#pragma once

#include "zelto_desktop_lib/ai/records.hpp"
#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/progress.hpp"

#include <zelto_ai/facts.hpp>
#include <zelto_ai/presets.hpp>
#include <zelto_ai/qiv.hpp>
#include <zelto_platform/keychain.hpp>

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto_desktop_lib {

class AppState;

// The candidate picks out of one batch's questions: (candidate index, yes-probability) for
// each question, in question order, that the answers hold a yes-or-no answer for. A
// question's index is its id after the first character ("c7"; a "+" may lead the digits);
// ids that do not read so are passed over.
std::vector<std::pair<std::size_t, float>> judged(
    const std::vector<zelto_ai::qiv::Question>& batch,
    const std::map<std::string, zelto_ai::qiv::Answer>& answers);

// The answer of one preset run over the facts and variables; with `judge` the judging
// model decides which candidates go (never for the loose-file preset). `request` is the
// user's words (empty from the presets bar).
std::expected<ai::Answer, ApiError> preset_answer(
    AppState& state, zelto_platform::keychain::Keychain& keys,
    const zelto_ai::presets::Preset& preset, const zelto_ai::presets::ScanFacts& facts,
    const zelto_ai::Vars& vars, std::string_view request, bool judge,
    const std::optional<std::string>& lang, const progress::AppSlot& slot = progress::app_slot());

}  // namespace zelto_desktop_lib
