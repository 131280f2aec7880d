#include "zelto_desktop_lib/commands.hpp"

#include "zelto_desktop_lib/shell/commands.hpp"

namespace zelto_desktop_lib {

// Each module adds the commands whose bodies it has built.
CommandTable build_command_table() {
  CommandTable table;
  shell::add_shell_commands(table);
  return table;
}

}  // namespace zelto_desktop_lib
