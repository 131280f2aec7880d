// The settings screen's commands for the MCP server: mcp_status, mcp_save, mcp_token and
// mcp_token_new.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"

namespace zelto_desktop_lib::mcp {

void add_mcp_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::mcp
