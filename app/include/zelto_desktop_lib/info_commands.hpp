// The application information and catalogue commands: app_info, tr_count.
#pragma once

#include "zelto_desktop_lib/dispatch.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace zelto_desktop_lib {

void add_info_commands(CommandTable& table);

// The user's Downloads folder, or none without a home folder.
std::optional<std::string> downloads_folder();

}  // namespace zelto_desktop_lib
