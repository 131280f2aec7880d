// The rule commands: rules_get and rules_save.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"

namespace zelto_desktop_lib::rules {

void add_rules_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::rules
