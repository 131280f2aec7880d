// Plan previews: what a plan would do, its pre-flight issues and its size, without touching
// anything. The commands preview_relocate and preview_rename, and the preview of a plan the
// AI assistant proposes.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/core/progress.hpp"
#include "zelto_desktop_lib/plans/records.hpp"
#include "zelto_desktop_lib/view/records.hpp"

#include <zelto_fsops/plan.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace zelto_desktop_lib {

namespace plans {

// The check as every preview of this program runs it: the data folder is protected too.
// With `stay_inside`, every destination must stay in that folder, links resolved.
std::vector<zelto_fsops::check::Issue> check_plan(
    const AppState& state, const std::vector<zelto_fsops::Op>& ops,
    std::optional<std::filesystem::path> stay_inside = std::nullopt);

// One relocation of `src` into the folder `dst_dir`, under its own name. A source without
// a final name ("/", "", a path ending in "..") is the error "issue-source-missing" with
// the text as detail; a source that does not exist is an issue of the reply.
std::expected<PlanView, ApiError> preview_relocate(AppState& state, const std::string& src,
                                                   const std::string& dst_dir,
                                                   zelto_fsops::Mode mode);

// One rename of `src` to `new_name` with white space trimmed from both ends; size 0.
PlanView preview_rename(AppState& state, const std::string& src, const std::string& new_name);

void add_preview_commands(CommandTable& table);

}  // namespace plans

// The preview of an AI assistant's plan, taken over as it is. Sizes come from the request's
// scope view when it knows the path, else from the state; renames measure 0. A plan of two
// or more operations first emits one "work-progress" notice of stage "check".
plans::PlanView ai_plan_view(zelto_fsops::Plan plan, const view::ScanView* scope, AppState& state,
                             const progress::AppSlot& slot = progress::app_slot());

}  // namespace zelto_desktop_lib
