// Facts read out of a file name when the file itself says nothing better: a release-style
// title, year and resolution, and a music file's track number, artist and song. Pure
// functions that never fail; every member may be absent.
#pragma once

#include "zelto_rename/fields.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_rename::name {

struct MediaName {
  std::optional<std::string> title;
  std::optional<std::string> res;     // "1080p", "576i" ...
  std::optional<std::uint16_t> year;  // 1900 to 2099
  // The date (and time) cut out of the name before it was read, such as the one in
  // "IMG_20230512_143022"; it never becomes part of the title.
  std::optional<DateTime> date;
};

// "The.Matrix.1999.1080p.BluRay.x264-GROUP" gives "The Matrix", 1999, "1080p".
MediaName parse_name(std::string_view stem);

struct TrackName {
  std::optional<std::string> artist;
  std::optional<std::string> song;
  std::optional<std::uint32_t> track;
};

// "03. Artist - Song" gives 3, "Artist", "Song"; "Artist_-_Song" splits the same way.
TrackName parse_track_name(std::string_view stem);

}  // namespace zelto_rename::name
