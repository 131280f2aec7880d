// The rename preview: what a naming rule would do to the files of one folder, as a
// checked plan, the files that cannot be named and, for work folders, the work presets.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"

#include <zelto_rename/propose.hpp>
#include <zelto_rename/template.hpp>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::renaming {

struct PreviewArgs {
  std::string folder;
  std::string category;
  std::optional<std::string> rule;    // "template"
  std::optional<std::string> preset;  // a work preset's id
  std::int32_t utc_offset_minutes = 0;
  zelto_rename::propose::AiValues ai;
};

// "rename-bad-template" with the fault's text; `trimmed` lies inside `typed`, and the
// position counts from the rule as typed.
ApiError bad_template(zelto_rename::template_::TemplateError e, std::string_view typed,
                      std::string_view trimmed);

// The typed rule when it is not blank, else the work preset named (category "work"),
// else the category's default rule; none when the category has none.
std::optional<std::string> choose_rule(const PreviewArgs& args);

// The reply of rename_preview: template, preview, unchanged, problems, presets, preset.
// The plan takes its identifier from the state and is checked as every preview is.
std::expected<nlohmann::ordered_json, ApiError> rename_preview(AppState& state,
                                                               const PreviewArgs& args);

void add_rename_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::renaming
