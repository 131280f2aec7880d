#include "zelto_desktop_lib/commands.hpp"

namespace zelto_desktop_lib {

CommandTable build_command_table() {
  CommandTable table;
  return table;
}

}  // namespace zelto_desktop_lib
