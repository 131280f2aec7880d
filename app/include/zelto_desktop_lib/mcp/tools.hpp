// Tool calls of MCP clients: the dispatcher that wraps each outcome as a tool result and
// records it in the activity log, the helpers the tool bodies share, and the bodies of
// zelto_status and list_folder.
#pragma once

#include "zelto_desktop_lib/mcp/context.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::mcp {

// A tool body's value, or the message of a tool error.
using ToolOutcome = std::expected<nlohmann::json, std::string>;

inline constexpr std::size_t kDetailChars = 160;
inline constexpr std::string_view kNoState = "Zelto is not ready; try again.";

// Runs the named tool and returns its result object; every problem is a tool error inside.
nlohmann::json call_tool(const Context& ctx, std::string_view name, const nlohmann::json& arguments,
                         const std::string& client);

// The result object of an outcome.
nlohmann::json tool_result(const ToolOutcome& outcome);

// The activity detail of a call.
std::string activity_detail(std::string_view name, const nlohmann::json& arguments,
                            const ToolOutcome& outcome);

// An absolute folder path under `key`, trimmed, that exists as a folder (links followed),
// or the message that tells the client why not.
std::expected<std::string, std::string> folder_arg(const nlohmann::json& arguments,
                                                   std::string_view key);

// A non-negative integer argument; anything else counts as absent.
std::optional<std::uint64_t> count_arg(const nlohmann::json& arguments, std::string_view key);

// "512 B", "1.0 KB" ... "2048.0 TB".
std::string size_text(std::uint64_t bytes);
// RFC 3339 in UTC without a fraction: 2025-03-07T09:05:00Z.
std::string utc_text(std::uint64_t seconds);

ToolOutcome zelto_status(const Context& ctx);
ToolOutcome list_folder(const Context& ctx, const nlohmann::json& arguments);

}  // namespace zelto_desktop_lib::mcp
