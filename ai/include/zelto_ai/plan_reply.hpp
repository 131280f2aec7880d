// The plan in a model's free-text reply, the check that it stays inside the allowed
// folders, and the codes of its "declined" list.
#pragma once

#include "zelto_ai/error.hpp"
#include "zelto_ai/refusal.hpp"

#include <zelto_base/json.hpp>
#include <zelto_fsops/plan.hpp>

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace zelto_ai {

// Reads the text from its first "{" to its last "}" as a plan: the object form or the
// array form [plan_id, summary, ops], operations as objects tagged by "op" or as arrays
// ["relocate", mode, src, dst], modes as names or {"move": null}. NoPlan otherwise.
std::expected<zelto_fsops::Plan, AiError> extract_plan(std::string_view text);

// PlanOutside with the first path that is not under one of `roots` (whole components,
// bytes compared exactly) or that holds a ".." component. A link replacement is always
// outside. A rename's new name is not a path: the pre-flight check judges it.
std::expected<void, AiError> validate_plan(const zelto_fsops::Plan& plan,
                                           const std::vector<std::filesystem::path>& roots);

// The JSON value of a reply's text from its first "{" to its last "}"; none without such a
// slice or when it is not one JSON value.
std::optional<nlohmann::json> reply_json(std::string_view text);

// One entry of a reply's "declined" list: a text naming a code, with case, " " and "-"
// forgiven ("Not Found" is not_found). Anything else is none.
std::optional<refusal::Reason> declined_code(const nlohmann::json& value);
std::optional<refusal::Reason> declined_code(const zelto_base::json::Node& value);

}  // namespace zelto_ai
