/*
 * Carries MCP messages between a client on standard input and output and the program's HTTP server
 * on 127.0.0.1. main gathers the port, user id and token once, then run posts each input line as
 * one request and writes each answer as one line, strictly one after the other. Before the token
 * goes out, listener_is checks in the kernel's socket tables who listens on the port. The session
 * id the server hands out is remembered and sent with later requests. The loop ends with the
 * input, at a line that is not UTF-8, or when the output can no longer be written.
 */
#include "zelto_desktop_lib/mcp/stdio_bridge.hpp"

#include "zelto_desktop_lib/core/data_dir.hpp"
#include "zelto_desktop_lib/core/settings.hpp"
#include "zelto_desktop_lib/mcp/rpc.hpp"
#include "zelto_desktop_lib/mcp/token.hpp"
#include "zelto_desktop_lib/shell/config.hpp"

#include <zelto_base/file_read.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>
#include <zelto_platform/http.hpp>
#include <zelto_platform/keychain.hpp>

#include <nlohmann/json.hpp>

#include <unistd.h>
#include <csignal>
#include <iostream>
#include <sstream>

namespace zelto_desktop_lib::mcp::stdio_bridge {

using nlohmann::json;

namespace {

constexpr std::chrono::seconds kCallLimit{900};
constexpr std::size_t kMaxReply = std::size_t{64} << 20;
constexpr std::size_t kMaxNetTable = std::size_t{16} << 20;

// Addresses, as the kernel's tables write them, that take connections to 127.0.0.1.
bool takes_loopback(std::string_view address) {
  return address == "0100007F" || address == "00000000" ||
         address == "00000000000000000000000000000000" ||
         address == "0000000000000000FFFF00000100007F";
}

// One matching listener of another user is enough for false. A table without a matching row gives
// true, because a listener may appear in only one of the two tables.
bool table_allows(std::string_view table, std::uint16_t port, uid_t uid) {
  std::istringstream lines{std::string(table)};
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    // The columns are split on white space: the state is the fourth and the owner's user id the
    // eighth. Rows with fewer columns are skipped.
    std::istringstream cols(line);
    std::string slot, local, remote, state, queues, timer, retr, owner;
    if (!(cols >> slot >> local >> remote >> state >> queues >> timer >> retr >> owner)) continue;
    if (state != "0A") continue;  // LISTEN
    const auto colon = local.rfind(':');
    if (colon == std::string::npos) continue;
    unsigned long p = 0;
    try {
      // The port is hexadecimal in the table: 1F90 is 8080.
      p = std::stoul(local.substr(colon + 1), nullptr, 16);
    } catch (const std::exception&) {
      continue;
    }
    if (p != port || !takes_loopback(std::string_view(local).substr(0, colon))) continue;
    if (owner != std::to_string(uid)) return false;
  }
  return true;
}

std::string table(const char* path) {
  auto text = zelto_base::file_read::whole(path, kMaxNetTable);
  return text ? *text : std::string();
}

// The value is sent back as a request header, so only tabs and printable ASCII pass; a line break
// would end the header early.
bool session_value(std::string_view v) {
  for (const unsigned char c : v) {
    if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
  }
  return true;
}

// One message must stay on one line, so the JSON is written without indentation, and line breaks
// inside strings come out escaped. Bytes that are not UTF-8 are replaced, as dump would otherwise
// throw. The flush lets a waiting client see the answer at once.
bool write_line(std::ostream& out, const json& value) {
  out << value.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace

bool listener_is(std::uint16_t port, uid_t uid, std::string_view tcp, std::string_view tcp6) {
  return table_allows(tcp, port, uid) && table_allows(tcp6, port, uid);
}

void run(const Config& config, std::istream& in, std::ostream& out) {
  const std::string url = "http://127.0.0.1:" + std::to_string(config.port) + "/mcp";
  std::optional<std::string> session;
  // The token goes only to a server of this user: whatever else listens there gets
  // nothing. The connection is kept, so this is asked once per connection.
  zelto_platform::http::Session http([&config] {
    return listener_is(config.port, config.uid, table("/proc/net/tcp"), table("/proc/net/tcp6"));
  });
  std::string raw;
  while (std::getline(in, raw)) {
    if (!zelto_base::path_text::is_utf8(raw)) return;
    const std::string line(zelto_base::text::trim_white_space(raw));
    if (line.empty()) continue;
    // Stays null for notifications, for arrays and for text that does not parse. Such lines are
    // still forwarded, but errors about them are not reported, as there is no id to answer to.
    json id = nullptr;
    const json parsed = json::parse(line, nullptr, false);
    if (parsed.is_object()) {
      const auto it = parsed.find("id");
      if (it != parsed.end()) id = *it;
    }
    const bool has_id = !id.is_null();
    // False only when writing failed, which ends the loop; with no id there is nothing to write
    // and the loop goes on.
    auto answer = [&](std::string message) {
      return !has_id || write_line(out, mcp::rpc_error(id, -32000, std::move(message)));
    };

    // The bridge keeps running without a token, so that each request gets an explanation instead
    // of a closed pipe.
    if (!config.token) {
      if (!answer(std::string(kNoToken))) return;
      continue;
    }
    zelto_platform::http::Request request;
    request.method = zelto_platform::http::Method::post;
    request.url = url;
    request.headers = {{"Authorization", "Bearer " + *config.token},
                       {"Content-Type", "application/json"},
                       {"Accept", "application/json, text/event-stream"},
                       {"User-Agent", "zelto-mcp-stdio"}};
    if (session) request.headers.push_back({"Mcp-Session-Id", *session});
    request.body = line;
    request.timeout = kCallLimit;
    request.max_body = kMaxReply;
    request.proxy = "";  // never through a proxy: the token stays on this computer
    request.no_proxy = "*";
    request.secrets = {*config.token};
    auto reply = http.exchange(request);
    if (!reply) {
      if (!answer(std::string(kNotRunning))) return;
      continue;
    }
    for (const auto& h : reply->headers) {
      if (zelto_base::text::ascii_iequal(h.name, "mcp-session-id") && session_value(h.value)) {
        session = h.value;
      }
    }
    bool ok = true;
    // A 200 body is parsed and written anew, which puts it on one line even if the server sent
    // several. A 202 has no message to pass on, so nothing is written for it.
    if (reply->status == 200) {
      const json body = json::parse(reply->body, nullptr, false);
      if (!body.is_discarded()) {
        ok = write_line(out, body);
      } else {
        // A request left without any answer would hang its client.
        ok = answer("Zelto MCP server answered HTTP 200");
      }
    } else if (reply->status == 401) {
      ok = answer(std::string(kRefused));
    } else if (reply->status != 202) {
      ok = answer("Zelto MCP server answered HTTP " + std::to_string(reply->status));
    }
    if (!ok) return;
  }
}

int main() {
  // With the signal ignored, writing to a client that has gone fails as a stream error, and run
  // returns normally.
  std::signal(SIGPIPE, SIG_IGN);
  Config config;
  config.uid = ::getuid();
  auto dir = data_dir::resolve(data_dir::process_environment());
  const std::filesystem::path data = dir ? *dir : std::filesystem::temp_directory_path() / "zelto";
  config.port = settings::load(data).mcp_port;
  if (auto keys = zelto_platform::keychain::secret_service(std::string(shell::kIdentifier))) {
    config.token = load_token(*keys);
  }
  // Has to come before the first use of the standard streams.
  std::ios::sync_with_stdio(false);
  run(config, std::cin, std::cout);
  return 0;
}

}  // namespace zelto_desktop_lib::mcp::stdio_bridge
