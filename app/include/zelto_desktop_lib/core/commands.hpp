// The command table: every command whose body is built, with its run mode.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"

namespace zelto_desktop_lib {

CommandTable build_command_table();

}  // namespace zelto_desktop_lib
