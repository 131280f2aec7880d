/*
 * Finds the subtitle files that belong to a video and returns them in order of preference, with a
 * remembered pick first. The video's path is split into folder and name, the folder is listed
 * whole, and candidates are gathered beside the video, in subtitle folders and in folders named
 * after the video inside those. Names are compared in lower case. Languages are filled in before
 * sorting, because the ranking reads them.
 */
#include "zelto_desktop_lib/subtitle/find.hpp"

#include "zelto_desktop_lib/browse/listing.hpp"
#include "zelto_desktop_lib/browse/order.hpp"
#include "zelto_desktop_lib/browse/regular_file.hpp"
#include "zelto_desktop_lib/subtitle/order.hpp"
#include "zelto_desktop_lib/subtitle/text_language.hpp"

#include <zelto_base/path_text.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace zelto_desktop_lib::subtitle {

namespace {

constexpr std::array<std::string_view, 6> kSubtitleFolders = {
    "sub", "subs", "subtitle", "subtitles", "자막", "字幕",
};

// One of these must follow the video's stem in a longer subtitle name: for "movie", "movie.en.srt"
// matches through ".en", while "movie2.srt" does not.
constexpr std::string_view kStemSeparators = " (-.[_";

bool is_subtitle(const browse::Entry& e) {
  return !e.is_dir && e.kind == "subtitle";
}

// `path` relative to `folder` when it lies under it.
std::optional<std::string> relative_to(std::string_view folder, std::string_view path) {
  if (!zelto_base::path_text::under(path, folder)) return std::nullopt;
  // With folder "/v" and path "/v/subs/a.srt" the result is "subs/a.srt"; a path equal to the
  // folder leaves nothing and gives none.
  std::string_view rest = path.substr(zelto_base::path_text::key(folder).size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

// The video's folder and file name; none for "/", "" and a path ending in "..".
struct VideoPlace {
  std::string folder;
  std::string name;
};

std::optional<VideoPlace> place_of(std::string_view video) {
  auto folder = browse::parent_text(video);
  if (!folder || folder->empty()) return std::nullopt;
  while (video.size() > 1 && video.back() == '/') video.remove_suffix(1);
  std::string_view name = video.substr(video.rfind('/') + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return VideoPlace{std::move(*folder), std::string(name)};
}

// Every candidate of the video's folder and its subtitle folders, in listing order.
std::vector<Found> collect(const VideoPlace& video, std::string_view video_stem,
                           const std::vector<browse::Entry>& entries) {
  const auto videos = std::count_if(entries.begin(), entries.end(),
                                    [](const browse::Entry& e) { return e.kind == "video"; });
  // Also true when no entry counts as a video. It lets subtitles with unrelated names match, as
  // there is no second video they could belong to.
  const bool single = videos < 2;
  std::vector<Found> found;
  for (const auto& e : entries) {
    if (is_subtitle(e)) {
      if (auto f = matches_video(video_stem, video.folder, single, e, 0)) found.push_back(*f);
      continue;
    }
    if (!e.is_dir || !is_subtitle_folder(browse::lower_name(e.name))) continue;
    auto inner = browse::list_whole(e.path);
    // A subfolder that cannot be listed is skipped, and the candidates found elsewhere still
    // count.
    if (!inner) continue;
    for (const auto& sub : *inner) {
      if (is_subtitle(sub)) {
        if (auto f = matches_video(video_stem, video.folder, single, sub, 1)) found.push_back(*f);
        continue;
      }
      // Only a folder whose whole name equals the video's stem is entered, as in "Subs/Movie/" for
      // "Movie.mkv".
      if (!sub.is_dir || browse::lower_name(sub.name) != video_stem) continue;
      auto named = browse::list_whole(sub.path);
      if (!named) continue;
      for (const auto& file : *named) {
        if (!is_subtitle(file)) continue;
        // The folder already ties these files to the video, so no name match is asked and the
        // whole stem is searched for tags, as in "2_english" from "2_English.srt".
        const std::string own_stem = browse::lower_name(stem_of(file.name));
        found.push_back(candidate(video.folder, file, 2, own_stem, false));
      }
    }
  }
  return found;
}

}  // namespace

void to_json(zelto_base::record::Json& j, const Subtitle& s) {
  j = zelto_base::record::Json::object();
  j["path"] = s.path;
  j["name"] = s.name;
  j["lang"] = zelto_base::record::opt_json(s.lang);
  j["mapped"] = s.mapped;
}

// Cuts at the last dot only, so "a.en.srt" gives "a.en"; a name without a dot is returned whole.
std::string_view stem_of(std::string_view name) {
  return name.substr(0, name.rfind('.'));
}

// Expects a name already in lower case, as the list is compared exactly.
bool is_subtitle_folder(std::string_view lower_name) {
  return std::find(kSubtitleFolders.begin(), kSubtitleFolders.end(), lower_name) !=
         kSubtitleFolders.end();
}

// The shown name is relative to the video's folder, such as "Subs/a.srt", or the entry's own name
// when it lies elsewhere.
Found candidate(std::string_view video_folder, const browse::Entry& entry, std::uint8_t depth,
                std::string_view tag_text, bool exact) {
  Found f;
  f.subtitle.path = entry.path;
  f.subtitle.name = relative_to(video_folder, entry.path).value_or(entry.name);
  f.tags = parse_tags(tag_text);
  f.exact = exact;
  f.depth = depth;
  return f;
}

// The stem passed in must already be in lower case, since only the entry's name is lowered here.
std::optional<Found> matches_video(std::string_view video_stem, std::string_view video_folder,
                                   bool single_video, const browse::Entry& entry,
                                   std::uint8_t depth) {
  const std::string stem = browse::lower_name(stem_of(entry.name));
  if (stem.starts_with(video_stem)) {
    const std::string_view rest = std::string_view(stem).substr(video_stem.size());
    // Equal stems count as exact only right beside the video; in a subtitle folder the depth is 1
    // and the flag stays false.
    if (rest.empty()) return candidate(video_folder, entry, depth, rest, depth == 0);
    if (kStemSeparators.find(rest.front()) != std::string_view::npos) {
      return candidate(video_folder, entry, depth, rest, false);
    }
  }
  // The name does not match, so all of it serves as tag text: "english.srt" is searched as
  // "english".
  if (single_video) return candidate(video_folder, entry, depth, stem, false);
  return std::nullopt;
}

std::vector<Subtitle> find(std::string_view video, std::string_view lang,
                           const std::optional<std::string>& remembered) {
  const auto place = place_of(video);
  // Without a usable place or a readable folder the list is empty, even if a pick is remembered.
  if (!place) return {};
  const std::string video_stem = browse::lower_name(stem_of(place->name));
  // Read whole: a listing's usual cut would hide the subtitles of a big folder.
  auto entries = browse::list_whole(place->folder);
  if (!entries) return {};

  std::vector<Found> found = collect(*place, video_stem, *entries);
  // The cut comes before languages are worked out, which limits how many files text_language is
  // asked about; what is kept follows listing order, not rank.
  if (found.size() > kMaxCandidates) found.resize(kMaxCandidates);
  for (auto& f : found) {
    // The file's text is consulted only when its name carries no language tag.
    f.subtitle.lang = f.tags.lang ? f.tags.lang : text_language(f.subtitle.path);
  }
  sort_candidates(found, wanted_language(lang));

  std::vector<Subtitle> out;
  out.reserve(found.size() + 1);
  // A remembered file that is no longer a regular file is ignored, and the found list stands
  // alone.
  const bool pinned = remembered && browse::is_regular_file(*remembered);
  if (pinned) {
    Subtitle pick;
    pick.path = *remembered;
    // A pick from outside the video's folder is shown by its full path.
    pick.name = relative_to(place->folder, *remembered).value_or(*remembered);
    const std::string_view file_name =
        std::string_view(*remembered).substr(remembered->rfind('/') + 1);
    pick.lang = parse_tags(browse::lower_name(stem_of(file_name))).lang;
    if (!pick.lang) pick.lang = text_language(*remembered);
    pick.mapped = true;
    out.push_back(std::move(pick));
  }
  for (auto& f : found) {
    // Paths are case-exact here: a remembered Movie.srt is not a listed movie.SRT.
    if (pinned && f.subtitle.path == *remembered) continue;
    out.push_back(std::move(f.subtitle));
  }
  return out;
}

}  // namespace zelto_desktop_lib::subtitle
