// The subtitle commands: a video's subtitles, remembering a choice, and the file dialog.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"

namespace zelto_desktop_lib::subtitle {

void add_subtitle_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::subtitle
