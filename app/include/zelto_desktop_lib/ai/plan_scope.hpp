// Whether a plan that came back from an AI stays inside what the user scanned. The ask
// command and the MCP server's plan reader both check plans with check_scope_in.
#pragma once

#include <zelto_ai/error.hpp>
#include <zelto_fsops/plan.hpp>

#include <expected>
#include <filesystem>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::ai {

// Puts the user's name back: every "{USER}" in every path of every operation (a relocation's
// source and destination, a rename's source, a link replacement's source, hold and target).
// An empty name leaves the plan as it is, since nothing was masked.
void unmask_plan(zelto_fsops::Plan& plan, std::string_view user);

// Nothing, or PlanOutside with the first offending path:
//  1. every path must lie under a scan root or a mount point and hold no ".." component,
//     and link replacements are refused (zelto_ai::validate_plan); a rename's new name is
//     left to the pre-flight check, which refuses one that is not a plain name;
//  2. every source must lie under a scan root itself, component by component (a
//     destination may be on another volume, a source may not); with no roots nothing does;
//  3. every source below a root must still be below a root once links are resolved: its
//     parent folder, resolved on disk, must lie under one of the resolved roots, so that a
//     link inside a scanned folder cannot lead a plan out of it. The source itself is not
//     resolved: a plan may move a link.
std::expected<void, zelto_ai::AiError> check_scope_in(
    const zelto_fsops::Plan& plan, const std::vector<std::filesystem::path>& scan_roots,
    const std::vector<std::filesystem::path>& mount_points);

}  // namespace zelto_desktop_lib::ai
