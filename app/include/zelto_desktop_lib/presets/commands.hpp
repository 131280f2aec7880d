// The presets bar's commands: preset_list (how many items each preset would touch now, and
// the variables in force) and preset_run (the user's choices stored, the plan previewed).
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/command.hpp"
#include "zelto_desktop_lib/schedule/tidy_inputs.hpp"

#include <zelto_ai/vars.hpp>

#include <expected>
#include <optional>
#include <string>

namespace zelto_desktop_lib {

class AppState;
class CommandTable;

std::expected<Json, ApiError> preset_list(AppState& state, const std::optional<std::string>& lang);

// The variables after the user's choices: images_only, idle_days, min_gb as bytes, and a
// target or library that is not blank, trimmed.
zelto_ai::Vars apply_input(zelto_ai::Vars vars, const PresetInput& input);

void add_preset_commands(CommandTable& table);

}  // namespace zelto_desktop_lib
