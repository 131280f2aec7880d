// The probe's codec vocabulary: Matroska codec ids and MP4 sample entry codes to names.
#pragma once

#include <string>
#include <string_view>

namespace zelto_play::probe {

// A Matroska CodecID of a video (TrackType 1) or audio (TrackType 2) track.
std::string matroska_video_name(std::string_view codec_id);
std::string matroska_audio_name(std::string_view codec_id);

// An MP4 sample entry code of a "vide" or "soun" track; "mp4a" is looked up by the caller.
std::string mp4_video_name(std::string_view code);
std::string mp4_audio_name(std::string_view code);

}  // namespace zelto_play::probe
