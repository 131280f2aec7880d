#include "zelto_desktop_lib/commands.hpp"

namespace zelto_desktop_lib {

// Each module adds the commands whose bodies it has built.
CommandTable build_command_table() {
  CommandTable table;
  return table;
}

}  // namespace zelto_desktop_lib
