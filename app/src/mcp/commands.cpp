/*
 * Backs the app's MCP settings commands: reading the status, saving the switch and port, and
 * fetching or replacing the token. Each body takes what it needs from the argument pack and hands
 * the first error straight back, so no later step runs on a failed lookup. Saving and renewing the
 * token both answer with a fresh status, so the caller sees the effect of the change in the same
 * reply.
 */
#include "zelto_desktop_lib/mcp/commands.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/settings.hpp"
#include "zelto_desktop_lib/core/store_lock.hpp"
#include "zelto_desktop_lib/mcp/server.hpp"
#include "zelto_desktop_lib/mcp/token.hpp"

#include <zelto_platform/keychain.hpp>

namespace zelto_desktop_lib::mcp {

namespace {

using zelto_platform::keychain::Keychain;

Outcome status_body(Args& args) {
  return reply(Json(status(args.app())));
}

Outcome save_body(Args& args) {
  auto state = args.state<AppState>();
  if (!state) return std::unexpected(state.error());
  auto enabled = args.req<bool>("enabled");
  if (!enabled) return std::unexpected(enabled.error());
  auto port = args.req<std::uint16_t>("port");
  if (!port) return std::unexpected(port.error());
  // The 16-bit type already caps the port at 65535, so only the lower bound is tested here. The
  // refused number goes back as the error detail.
  if (*port < kLowestPort) return fail(ApiError{"mcp-port-invalid", std::to_string(*port)});
  {
    AppState& st = **state;
    // Held across load, change and save, so another writer that takes the same lock cannot have
    // its fields overwritten with older values.
    auto held = StoreLock::take(st.settings_lock, st.data_dir() / settings::kFileName);
    if (!held) return fail(ApiError::io("err-generic", held.error()));
    settings::Settings s = settings::load(st.data_dir());
    s.mcp_enabled = *enabled;
    s.mcp_port = *port;
    if (auto saved = settings::save(st.data_dir(), s); !saved) {
      return fail(ApiError::io("err-generic", saved.error()));
    }
  }
  apply(args.app());
  return reply(Json(status(args.app())));
}

Outcome token_body(Args& args) {
  auto keychain = args.state<Keychain>();
  if (!keychain) return std::unexpected(keychain.error());
  auto server = args.state<Server>();
  if (!server) return std::unexpected(server.error());
  auto token = stored_or_new_token(**server, **keychain);
  if (!token) return fail(ApiError::generic(token.error()));
  return reply(Json(*token));
}

Outcome token_new_body(Args& args) {
  auto keychain = args.state<Keychain>();
  if (!keychain) return std::unexpected(keychain.error());
  auto server = args.state<Server>();
  if (!server) return std::unexpected(server.error());
  std::expected<std::string, std::string> made;
  {
    // Covers only the making of the token. The token slot has its own lock, taken further down
    // once this one is released.
    std::lock_guard lock((*server)->keychain_lock);
    made = new_token(**keychain);
  }
  if (!made) return fail(ApiError::generic(made.error()));
  // The running server takes only the new token from its next request on.
  *(*server)->token.lock() = std::move(*made);
  return reply(Json(status(args.app())));
}

}  // namespace

void add_mcp_commands(CommandTable& table) {
  table.add(task_command("mcp_status", status_body));
  table.add(task_command("mcp_save", save_body));
  table.add(task_command("mcp_token", token_body));
  table.add(task_command("mcp_token_new", token_new_body));
}

}  // namespace zelto_desktop_lib::mcp
