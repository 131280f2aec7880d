// JSON-RPC 2.0 messages of the Model Context Protocol: initialize with its session ids,
// ping, tools/list and tools/call.
#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::mcp {

inline constexpr std::size_t kMaxSessions = 32;
inline constexpr std::size_t kClientNameChars = 60;

// What handle_message needs of the server.
struct RpcHost {
  // Records a session for the client and returns its id; none when no id can be made.
  std::function<std::optional<std::string>(const std::string& client)> open_session;
  // The tool result of a call (never fails).
  std::function<nlohmann::json(std::string_view name, const nlohmann::json& arguments,
                               const std::string& client)>
      call_tool;
};

struct RpcReply {
  nlohmann::json value;
  std::optional<std::string> session;  // set by initialize
};

// A request body as one JSON value, or "parse error: " and the parser's text.
std::expected<nlohmann::json, std::string> parse_body(std::string_view body);

nlohmann::json rpc_result(const nlohmann::json& id, nlohmann::json result);
nlohmann::json rpc_error(const nlohmann::json& id, int code, std::string message);

// The reply to one message, or none (a notification, or not a request at all).
std::optional<RpcReply> handle_message(const RpcHost& host, const nlohmann::json& message,
                                       const std::string& client);

// Records `client` under a new 32-hex id in `sessions`, making room when 32 are held.
// The caller holds the map's lock.
std::optional<std::string> add_session(std::map<std::string, std::string>& sessions,
                                       const std::string& client);

// The first `count` characters (Unicode scalar values) of UTF-8 text.
std::string first_chars(std::string_view text, std::size_t count);

}  // namespace zelto_desktop_lib::mcp
