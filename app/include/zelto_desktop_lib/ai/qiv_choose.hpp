// The judging model picks the preset that fits a request.
#pragma once

#include "zelto_desktop_lib/ai/http.hpp"

#include <zelto_ai/presets.hpp>
#include <zelto_ai/provider.hpp>

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>

namespace zelto_desktop_lib::ai {

// One request with the single choice question "preset" and the state. Null when the model
// chose "none", a value that names no preset, or gave no choice; its confidence is not
// weighed here. The request builder's and the exchange's failures come back unchanged.
std::expected<const zelto_ai::presets::Preset*, Fail> qiv_choose(
    const zelto_ai::ProviderConfig& config, const std::optional<std::string>& key,
    const nlohmann::json& state);

}  // namespace zelto_desktop_lib::ai
