// The update commands: update_get, update_check, update_open, update_download and
// update_apply.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"

namespace zelto_desktop_lib::update {

void add_update_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::update
