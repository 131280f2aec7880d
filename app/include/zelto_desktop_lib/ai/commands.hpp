// The AI connection commands: ai_config and ai_save (task), ai_test (blocking). They find
// the keychain in the application's registry.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"

namespace zelto_desktop_lib::ai {

void add_ai_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::ai
