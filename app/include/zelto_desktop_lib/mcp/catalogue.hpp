// The eight tools offered to MCP clients, exactly as their models read them, and the
// server's instructions. Fixed English texts; pure functions.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace zelto_desktop_lib::mcp {

inline constexpr std::array<std::string_view, 8> kToolNames = {
    "zelto_status", "scan_folder", "find_folders", "list_folder",
    "preview_plan", "run_plan",    "history",      "undo_plan"};

bool is_tool(std::string_view name);

// The `tools` array of tools/list.
nlohmann::json tool_list();
// The input schema the two plan tools share.
nlohmann::json plan_schema();

// The `instructions` of the initialize answer.
std::string_view instructions();

}  // namespace zelto_desktop_lib::mcp
