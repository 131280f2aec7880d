/*
 * Answers JSON-RPC messages for the tool server without touching a socket. parse_body turns the
 * raw text into a generic value, and handle_message picks the reply by method name, running tools
 * and opening sessions only through the callbacks in RpcHost. An initialize request may also yield
 * a session id, which travels in RpcReply beside the JSON body. No state is kept here: add_session
 * changes a map that its caller owns, and takes no lock for it.
 */
#include "zelto_desktop_lib/mcp/rpc.hpp"

#include "zelto_desktop_lib/mcp/catalogue.hpp"
#include "zelto_desktop_lib/mcp/token.hpp"

#include <zelto_base/json.hpp>
#include <zelto_desktop_lib/shell/config.hpp>

#include <array>

namespace zelto_desktop_lib::mcp {

using nlohmann::json;

namespace {

// Newest first: version_of falls back to element 0, so a newer version belongs at the front.
constexpr std::array<std::string_view, 4> kVersions = {"2025-11-25", "2025-06-18", "2025-03-26",
                                                       "2024-11-05"};

// Gives null for a missing key and also when the value is no object, so lookups can be made on
// unchecked input. The pointer refers into the object and must not outlive it.
const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A listed version is echoed back and anything else gets the newest: 2024-11-05 stays, while
// 2024-01-01 becomes 2025-11-25.
std::string version_of(const json& params) {
  const json* wanted = member(params, "protocolVersion");
  if (wanted != nullptr && wanted->is_string()) {
    const auto& text = wanted->get_ref<const std::string&>();
    for (auto v : kVersions) {
      if (text == v) return text;
    }
  }
  return std::string(kVersions[0]);
}

// The client's title wins over its name, and both win over what the transport reported. A title
// that is not a string leaves the transport's name in place, and the name is then not consulted.
std::string client_of(const json& params, const std::string& transport_client) {
  std::string name = transport_client;
  if (const json* info = member(params, "clientInfo")) {
    const json* title = member(*info, "title");
    const json* given = member(*info, "name");
    if (title != nullptr) {
      if (title->is_string()) name = title->get<std::string>();
    } else if (given != nullptr && given->is_string()) {
      name = given->get<std::string>();
    }
  }
  return first_chars(name, kClientNameChars);
}

// A generic value of the record codec's document; of duplicate keys the first is kept.
json to_value(const zelto_base::json::Node& node) {
  using zelto_base::json::Kind;
  // Signed, unsigned and floating numbers stay apart, so a numeric id goes back in the reply as
  // the same kind of number.
  switch (node.kind) {
    case Kind::null:
      return nullptr;
    case Kind::boolean:
      return node.boolean;
    case Kind::integer:
      return node.integer;
    case Kind::unsigned_integer:
      return node.unsigned_integer;
    case Kind::floating:
      return node.floating;
    case Kind::string:
      return node.text;
    case Kind::array: {
      json out = json::array();
      for (const auto& item : node.items) out.push_back(to_value(item));
      return out;
    }
    case Kind::object: {
      json out = json::object();
      for (const auto& m : node.members) {
        if (!out.contains(m.key)) out[m.key] = to_value(m.value);
      }
      return out;
    }
  }
  return nullptr;
}

RpcReply initialize(const RpcHost& host, const json& id, const json& params,
                    const std::string& client) {
  json result{
      {"protocolVersion", version_of(params)},
      {"capabilities", {{"tools", {{"listChanged", false}}}}},
      {"serverInfo", {{"name", "zelto"}, {"title", "Zelto (젤토)"}, {"version", shell::kVersion}}},
      {"instructions", instructions()}};
  RpcReply reply{rpc_result(id, std::move(result)), std::nullopt};
  // Without this callback the reply carries no session id.
  if (host.open_session) reply.session = host.open_session(client_of(params, client));
  return reply;
}

}  // namespace

std::expected<json, std::string> parse_body(std::string_view body) {
  // The codec refuses nesting beyond its depth limit, so no body can exhaust the stack.
  auto parsed = zelto_base::json::parse(body);
  if (!parsed) return std::unexpected("parse error: " + parsed.error().message);
  return to_value(*parsed);
}

json rpc_result(const json& id, json result) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

json rpc_error(const json& id, int code, std::string message) {
  return json{
      {"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", std::move(message)}}}};
}

// An empty result means that there is nothing to send back. Missing params become null, which
// member() accepts, so the branches below need no check of their own.
std::optional<RpcReply> handle_message(const RpcHost& host, const json& message,
                                       const std::string& client) {
  const json* method = member(message, "method");
  const json* id = member(message, "id");
  // Notifications and anything that is not a request are not carried out.
  if (method == nullptr || !method->is_string() || id == nullptr || id->is_null()) {
    return std::nullopt;
  }
  const json* given = member(message, "params");
  const json params = given != nullptr ? *given : json(nullptr);
  const auto& name = method->get_ref<const std::string&>();
  if (name == "ping") return RpcReply{rpc_result(*id, json::object()), std::nullopt};
  if (name == "initialize") return initialize(host, *id, params, client);
  if (name == "tools/list") {
    return RpcReply{rpc_result(*id, json{{"tools", tool_list()}}), std::nullopt};
  }
  if (name == "tools/call") {
    const json* tool = member(params, "name");
    const std::string tool_name =
        tool != nullptr && tool->is_string() ? tool->get<std::string>() : "";
    if (!is_tool(tool_name)) {
      return RpcReply{rpc_error(*id, -32602, "unknown tool: " + tool_name), std::nullopt};
    }
    const json* args = member(params, "arguments");
    const json arguments = args != nullptr ? *args : json::object();
    // A host without the callback gives an empty object as the result, not an error.
    json result = host.call_tool ? host.call_tool(tool_name, arguments, client) : json::object();
    return RpcReply{rpc_result(*id, std::move(result)), std::nullopt};
  }
  return RpcReply{rpc_error(*id, -32601, "method not found: " + name), std::nullopt};
}

// The id is 16 random bytes, so 32 hex digits. Room is made before the insert, which keeps the map
// within kMaxSessions; the entry dropped is the one with the smallest id, whatever its age.
std::optional<std::string> add_session(std::map<std::string, std::string>& sessions,
                                       const std::string& client) {
  auto id = random_hex(16);
  if (!id) return std::nullopt;
  while (sessions.size() >= kMaxSessions) sessions.erase(sessions.begin());
  sessions[*id] = client;
  return *id;
}

// Counts UTF-8 characters, not bytes, so the cut never splits one in valid text. With "젤토" and a
// count of 1, the lead byte moves the position to 1 and two continuation bytes move it to 3, which
// keeps "젤" whole.
std::string first_chars(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
    ++at;
    // Continuation bytes belong to the character before them.
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return std::string(text.substr(0, at));
}

}  // namespace zelto_desktop_lib::mcp
