// The media probe: the container, codec names and frame size that a video file's header
// declares, read without decoding anything. Matroska/WebM and MP4/QuickTime are known.
#pragma once

#include <zelto_base/record.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_play::probe {

struct Probe {
  std::string container;                // "matroska", "webm", "mp4" or "mov"
  std::vector<std::string> video;       // codec names of the video tracks, in track order
  std::vector<std::string> audio;       // codec names of the audio tracks, in track order
  std::optional<std::uint32_t> width;   // from the first track that gives one
  std::optional<std::uint32_t> height;  // likewise, taken on its own
};

// A probe that found nothing is written as null.
void to_json(zelto_base::record::Json& j, const Probe& p);

// Probes the file at `path`; none when it is not a regular file, cannot be read, is of
// no known container or is damaged where the track table should be. Reads only headers,
// the track table and the index that points to it (each at most 64 MiB), never media data.
std::optional<Probe> probe(std::string_view path);

}  // namespace zelto_play::probe
