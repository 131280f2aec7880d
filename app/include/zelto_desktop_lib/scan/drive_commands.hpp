// The drive list command: list_drives.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"

namespace zelto_desktop_lib {

void add_drive_commands(CommandTable& table);

}  // namespace zelto_desktop_lib
