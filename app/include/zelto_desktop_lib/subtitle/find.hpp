// Which subtitle files belong to a video, best first for the interface's language.
#pragma once

#include "zelto_desktop_lib/browse/entry.hpp"
#include "zelto_desktop_lib/subtitle/tags.hpp"

#include <zelto_base/record.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::subtitle {

// At most this many candidates are kept, in collection order, before any file is opened.
inline constexpr std::size_t kMaxCandidates = 100;

// One element of the reply of video_subtitles.
struct Subtitle {
  std::string path;
  std::string name;  // relative to the video's folder, else the file name
  std::optional<std::string> lang;
  bool mapped = false;  // the subtitle the user picked for this video
};

void to_json(zelto_base::record::Json& j, const Subtitle& s);

// One candidate while find collects and orders them.
struct Found {
  Subtitle subtitle;
  Tags tags;
  bool exact = false;      // the video's own stem, in the video's own folder
  std::uint8_t depth = 0;  // 0 the video's folder, 1 a subtitle folder, 2 a video-named
                           // folder inside one
};

// A name up to its last '.', the whole name without one.
std::string_view stem_of(std::string_view name);

// Whether a subtitle folder: the lower-cased name is sub, subs, subtitle, subtitles, 자막
// or 字幕.
bool is_subtitle_folder(std::string_view lower_name);

// The candidate of `entry` (a subtitle file of depth 0 or 1) when its lower-cased stem is
// the video's lower-cased stem, alone or followed by one of space ( - . [ _ ; else, in a
// single-video folder, with its whole stem as the tag text; else none.
std::optional<Found> matches_video(std::string_view video_stem, std::string_view video_folder,
                                   bool single_video, const browse::Entry& entry,
                                   std::uint8_t depth);

// The candidate record of one subtitle file, its tags read from `tag_text`.
Found candidate(std::string_view video_folder, const browse::Entry& entry, std::uint8_t depth,
                std::string_view tag_text, bool exact);

// The subtitles of `video`, best first for the interface language `lang` (a region after
// '-' or '_' is ignored); `remembered`, when it names a regular file, comes first with
// `mapped` set. Never fails: what cannot be read is left out.
std::vector<Subtitle> find(std::string_view video, std::string_view lang,
                           const std::optional<std::string>& remembered);

}  // namespace zelto_desktop_lib::subtitle
