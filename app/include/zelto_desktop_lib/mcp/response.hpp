// Answers of the MCP endpoint: status, headers in the order they are written, body. The
// framing headers (Content-Length, then Connection) are added when the answer is written.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto_desktop_lib::mcp {

struct Response {
  std::uint16_t status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// "Content-Type: application/json" and the value as compact JSON (invalid UTF-8 replaced).
Response json_response(std::uint16_t status, const nlohmann::json& value);
// "Content-Type: text/plain; charset=utf-8" and the text.
Response text_response(std::uint16_t status, std::string_view text);
// Appends "Mcp-Session-Id".
Response with_session(Response response, std::string id);

// The reason phrase of a status ("Error" for one the endpoint never sends).
std::string_view reason_of(std::uint16_t status);

// The bytes written for an answer: status line, its headers in order, Content-Length,
// Connection ("keep-alive" or "close"), an empty line and the body.
std::string wire(const Response& response, bool keep_alive);

// The answer to a connection the server has no room for.
inline constexpr std::string_view kBusyText = "busy";

// JSON text of a generic value: keys in byte order, compact, invalid UTF-8 replaced.
std::string compact(const nlohmann::json& value);
std::string pretty(const nlohmann::json& value);

}  // namespace zelto_desktop_lib::mcp
