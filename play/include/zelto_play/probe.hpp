// The facts the media probe finds in a video file's header.
#pragma once

#include <zelto_base/record.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelto_play::probe {

struct Probe {
  std::string container;
  std::vector<std::string> video;  // codec names of the video tracks
  std::vector<std::string> audio;  // codec names of the audio tracks
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
};

// A probe that found nothing is written as null.
void to_json(zelto_base::record::Json& j, const Probe& p);

}  // namespace zelto_play::probe
