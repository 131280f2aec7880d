// The stdio bridge for MCP clients that start a child process: one JSON-RPC message per
// line on standard input, posted to the local MCP endpoint with the access token; replies
// one per line on standard output. Failures of one message are answered, never fatal.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::mcp::stdio_bridge {

inline constexpr std::string_view kNoToken =
    "Zelto MCP is not set up on this PC: open Zelto → Settings → MCP and turn the server on.";
inline constexpr std::string_view kNotRunning =
    "Zelto is not running or its MCP server is off (Zelto → Settings → MCP).";
inline constexpr std::string_view kRefused =
    "Zelto refused the MCP token: open Zelto → Settings → MCP.";

struct Config {
  std::uint16_t port = 0;
  std::optional<std::string> token;
  uid_t uid = 0;  // the listener on the port must be this user's
};

// Whether every socket listening on `port` that takes connections to 127.0.0.1 belongs to
// `uid`, as the kernel's tables (/proc/net/tcp, tcp6) say; a port nobody listens on passes.
bool listener_is(std::uint16_t port, uid_t uid, std::string_view tcp, std::string_view tcp6);

// Bridges until the input ends, a line is not UTF-8 or the output fails.
void run(const Config& config, std::istream& in, std::ostream& out);

// The whole helper mode: reads the data folder's settings and the keychain once, ignores
// SIGPIPE, bridges standard input and output. Always 0.
int main();

}  // namespace zelto_desktop_lib::mcp::stdio_bridge
