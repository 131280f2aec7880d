// What the interface sees of the local MCP server: its activity log and its status. The
// access token itself never appears; only its last characters do.
#pragma once

#include <zelto_base/record.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelto_desktop_lib::mcp {

// One tool call; also the payload of "mcp-activity".
struct Activity {
  std::uint64_t at = 0;
  std::string client;
  std::string tool;
  bool ok = false;
  std::string detail;
};

struct Status {
  bool enabled = false;
  std::uint16_t port = 0;
  bool running = false;
  std::optional<std::string> error;  // the latest failure to start
  std::string url;
  std::optional<std::string> token_tail;
  std::string exe;
  std::vector<Activity> log;  // newest first
};

void to_json(zelto_base::record::Json& j, const Activity& a);
void to_json(zelto_base::record::Json& j, const Status& s);

}  // namespace zelto_desktop_lib::mcp
