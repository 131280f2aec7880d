// The player and probe commands: play_video, video_probe.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"

namespace zelto_desktop_lib::play {

void add_play_commands(CommandTable& table);

// The media probe's record of a video, or null, as the inspector's "video" member.
zelto_base::record::Json probe_record(std::string_view path);

}  // namespace zelto_desktop_lib::play
