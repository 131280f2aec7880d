// Commands that act on the application state itself.
#pragma once

namespace zelto_desktop_lib {
class CommandTable;

// cancel_scan.
void add_state_commands(CommandTable& table);

}  // namespace zelto_desktop_lib
