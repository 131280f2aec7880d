// The MCP tools that read, preview, run and undo plans, and the work history they land in.
// Every plan an outside client sends comes through parse_plan, which holds it to the root
// the client names.
#pragma once

#include "zelto_desktop_lib/mcp/tools.hpp"

#include <zelto_fsops/plan.hpp>

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <utility>

namespace zelto_desktop_lib {
class AppState;
}

namespace zelto_desktop_lib::mcp {

inline constexpr std::size_t kMaxPlanOps = 200;
inline constexpr std::size_t kSummaryChars = 300;

// The root (trimmed, an existing folder) and the plan of a tool's arguments, with a new
// plan id; or the message that tells the client what is wrong.
std::expected<std::pair<std::string, zelto_fsops::Plan>, std::string> parse_plan(
    AppState& state, const nlohmann::json& arguments);

ToolOutcome preview_plan(const Context& ctx, const nlohmann::json& arguments);
ToolOutcome run_plan(const Context& ctx, const nlohmann::json& arguments,
                     const std::string& client);
ToolOutcome history(const Context& ctx, const nlohmann::json& arguments);
ToolOutcome undo_plan(const Context& ctx, const nlohmann::json& arguments,
                      const std::string& client);

}  // namespace zelto_desktop_lib::mcp
