// The remembered subtitle choice per video (subtitle-map.json: video key -> Pick).
#pragma once

#include <zelto_base/record.hpp>
#include <zelto_fsops/path_json.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace zelto_desktop_lib::subtitle {

struct Pick {
  std::string subtitle;  // display text of the chosen subtitle file's path
  std::uint64_t at = 0;  // when the choice was made
};

// Written in ascending byte order of the keys.
using PickMap = std::map<std::string, Pick>;

// A video's key in the map: its path as display text. Letter case is kept, since two
// paths that differ only in case are two files here.
std::string video_key(const zelto_fsops::Path& video);

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Pick& out);
void to_json(zelto_base::record::Json& j, const Pick& p);

}  // namespace zelto_desktop_lib::subtitle
