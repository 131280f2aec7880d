// A request body as the endpoint reads it, handed to the JSON-RPC layer alone or as a
// batch: every input gets an answer or none, never a crash.
#include "zelto_desktop_lib/mcp/response.hpp"
#include "zelto_desktop_lib/mcp/rpc.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace mcp = zelto_desktop_lib::mcp;
  auto body = mcp::parse_body(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!body) return 0;
  std::map<std::string, std::string> sessions;
  mcp::RpcHost host;
  host.open_session = [&](const std::string& client) { return mcp::add_session(sessions, client); };
  host.call_tool = [](std::string_view name, const nlohmann::json& args, const std::string&) {
    return nlohmann::json{{"name", name}, {"arguments", args}};
  };
  auto one = [&](const nlohmann::json& message) {
    if (auto r = mcp::handle_message(host, message, "fuzz")) (void)mcp::compact(r->value);
  };
  if (body->is_array()) {
    for (const auto& m : *body) one(m);
  } else {
    one(*body);
  }
  return 0;
}
