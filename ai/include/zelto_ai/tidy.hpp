// Shelves for files lying loose in a scanned folder: the kind of new folder each file
// belongs in, the common name start that groups files, and the summary the planner is
// shown of them.
#pragma once

#include "zelto_ai/facts.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto_ai::tidy {

// The shelves in summary order.
inline constexpr std::array<std::string_view, 9> kShelves{
    "images", "videos", "music", "documents", "design", "programs", "archives", "data", "other"};

// The shelf of a scanner kind name, compared exactly; "other" for anything unlisted.
std::string_view shelf_of(std::string_view kind);

// The leading run of letters of the name's stem, as the name spells it; none for hash-like
// names, runs shorter than two letters, two ASCII letters, and device names (con, nul ...).
std::optional<std::string> name_key(std::string_view file_name);

struct ShelfSummary {
  std::string_view shelf;
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
  // Lower-cased name starts with their file counts: most files first, then by name,
  // at most 12.
  std::vector<std::pair<std::string, std::uint64_t>> starts;
};

// One entry per shelf that holds files, in shelf order.
std::vector<ShelfSummary> summary(const std::vector<presets::FileFact>& loose);

// Whether the request asks about images alone: it names images (in one of the eight
// languages, or an image extension) and no other kind of file.
bool asks_images_only(std::string_view request);

// What the disk already holds where the loose-file planner wants to put something.
// Without a lookup nothing counts as there.
struct Disk {
  std::function<bool(const zelto_fsops::Path&)> exists;     // anything, links not followed
  std::function<bool(const zelto_fsops::Path&)> is_folder;  // a real folder, not a link
};

inline constexpr std::size_t kMaxMoves = 5000;
inline constexpr std::size_t kGroupMin = 3;  // files of one name start that get a folder

// The moves of the loose-file preset. Each file goes into the folder of its shelf inside
// `root` (named by `shelf_names`, else by the shelf word); within a shelf, the files of a
// name start shared by at least three of them go one level further into a folder named as
// the first of them (by name) spells the start. With `images_only` only the images shelf
// moves. Shelves in order; in a shelf the grouped files by start, then the others, each
// by name. A folder name the disk holds as something other than a folder, or a file name
// already taken on the disk or by an earlier move, becomes "{} ({})" with 2, 3 ... (a
// file's number goes before its extension). Names that are not UTF-8 are left out; at
// most kMaxMoves moves.
std::vector<presets::Candidate> candidates(const zelto_fsops::Path& root,
                                           const std::vector<presets::FileFact>& loose,
                                           bool images_only,
                                           const std::map<std::string, std::string>& shelf_names,
                                           const Disk& disk);

}  // namespace zelto_ai::tidy
