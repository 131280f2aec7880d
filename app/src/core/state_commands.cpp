#include "zelto_desktop_lib/core/state_commands.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"

namespace zelto_desktop_lib {

void add_state_commands(CommandTable& table) {
  // A running walk sees the counter move, saves what it has and stops.
  table.add(inline_command("cancel_scan", [](Args& args) -> Outcome {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    (*state)->cancel_scan();
    return reply(nullptr);
  }));
}

}  // namespace zelto_desktop_lib
