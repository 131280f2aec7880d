// What the server's threads and tool bodies use of the application, held by value so that
// a connection never reaches back into the handle it was started from.
#pragma once

#include "zelto_desktop_lib/core/events.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string_view>

namespace zelto_desktop_lib {
class AppState;
struct AppHandle;
namespace browse {
class AssetGrants;
}
}  // namespace zelto_desktop_lib

namespace zelto_desktop_lib::mcp {

class Server;

struct Context {
  std::shared_ptr<AppState> state;
  std::shared_ptr<Server> server;
  std::shared_ptr<browse::AssetGrants> grants;  // may be null
  std::shared_ptr<EventSink> events;

  // Failures to deliver are ignored: no window may be open.
  void emit(std::string_view event, const nlohmann::ordered_json& payload) const;
};

// The parts registered with the application; state or server missing gives none.
std::optional<Context> context_of(const AppHandle& app);

}  // namespace zelto_desktop_lib::mcp
