// The browsing commands: listings, opening and revealing, inspection, thumbnails and
// launchers.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"

namespace zelto_desktop_lib::browse {

void add_browse_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::browse
