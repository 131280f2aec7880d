// The application information and catalogue commands: app_info, tr_count.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace zelto_desktop_lib {

void add_info_commands(CommandTable& table);

// The folder the home screen offers for the first map: the XDG download folder, else
// ~/Downloads, and the home folder itself when that folder does not exist; none without a
// home folder.
std::optional<std::string> downloads_folder();

}  // namespace zelto_desktop_lib
