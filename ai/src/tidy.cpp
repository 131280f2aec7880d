/*
 * Sorts loose files onto named shelves and plans a move for each, without moving anything itself.
 * shelf_of turns a file's kind into a shelf and name_key takes the leading letters of its name;
 * summary uses both to count what lies loose, and candidates uses both to build the moves. One
 * Planner serves a whole run of candidates, so its record of planned paths keeps destinations
 * distinct across shelves.
 */
#include "zelto_ai/tidy.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace zelto_ai::tidy {

namespace {

struct ShelfRow {
  std::string_view kind;
  std::string_view shelf;
};

// The length must match the number of rows. One row too few leaves an empty entry, which would
// give an empty kind an empty shelf instead of "other".
constexpr std::array<ShelfRow, 17> kShelfOf{{
    {"image", "images"},
    {"raw", "images"},
    {"video", "videos"},
    {"subtitle", "videos"},
    {"audio", "music"},
    {"playlist", "music"},
    {"document", "documents"},
    {"text", "documents"},
    {"design", "design"},
    {"cad", "design"},
    {"font", "design"},
    {"model3d", "design"},
    {"installer", "programs"},
    {"exe", "programs"},
    {"vdisk", "programs"},
    {"archive", "archives"},
    {"database", "data"},
}};
constexpr std::array<std::string_view, 3> kMoreData{"config", "code", "web"};

bool hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Hashes and identifiers: eight or more hex digits and nothing but digits and separators.
bool hash_like(std::string_view stem) {
  const auto hex = std::count_if(stem.begin(), stem.end(), hex_digit);
  if (hex < 8) return false;
  // Plain digits count as hex, so "20240131_1200" is hash-like too, while "IMG_20240131" fails on
  // its first letter.
  return std::all_of(stem.begin(), stem.end(), [](char c) {
    return hex_digit(c) || c == ' ' || c == '(' || c == ')' || c == '-' || c == '_';
  });
}

// Both word lists are searched in lower-cased text, so entries must be lower case. The length must
// equal the number of words: an empty leftover entry is found in every text and would make
// names_any always true.
constexpr std::array<std::string_view, 22> kImageWords{
    "이미지", "사진", "그림",   "스크린샷", "캡처",    "jpg",        "jpeg", "png",
    "gif",    "webp", "image",  "photo",    "picture", "screenshot", "画像", "写真",
    "图片",   "照片", "imagen", "imagem",   "foto",    "bild"};
constexpr std::array<std::string_view, 30> kOtherWords{
    "동영상",     "영상",   "비디오",   "문서",    "압축",     "설치",      "음악",  "모든 파일",
    "파일 전부",  "video",  "document", "pdf",     "zip",      "installer", "music", "all files",
    "every file", "動画",   "文書",     "音楽",    "视频",     "文档",      "音乐",  "vídeo",
    "documento",  "música", "vidéo",    "musique", "dokument", "musik"};

template <std::size_t N>
bool names_any(std::string_view text, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

// The stem of a file name as name keys read it: without the part after its last "." when
// that dot is not the first character.
std::pair<std::string_view, std::string_view> stem_and_ext(std::string_view name) {
  // Only the last dot splits: "a.tar.gz" gives "a.tar" and ".gz". The extension keeps its dot, and
  // ".profile" stays whole.
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
    return {name.substr(0, dot), name.substr(dot)};
  }
  return {name, {}};
}

std::string numbered(std::string_view stem, std::string_view ext, unsigned n) {
  std::string out(stem);
  out += " (" + std::to_string(n) + ")";
  out += ext;
  return out;
}

// One file on its way to a shelf.
struct Loose {
  const presets::FileFact* fact;
  std::string name;      // the file name, UTF-8
  std::string name_low;  // its lower case, the order of files by name
  std::string key_low;   // the lower-cased name start; empty without one
  std::string key;       // as this file spells it
};

// Hands out paths so that no file lands on an existing entry, another planned file or a planned
// folder. Each path is recorded as soon as it is handed out, so the order of calls decides who
// gets the plain name. Holds a reference to the Disk, which must outlive it.
class Planner {
 public:
  explicit Planner(const Disk& disk) : disk_(disk) {}

  // The folder `name` inside `parent`, numbered when the disk holds a non-folder there.
  zelto_fsops::Path folder(const zelto_fsops::Path& parent, std::string_view name) {
    // A folder that exists or was planned before is reused under its plain name; only a non-folder
    // or a planned file there forces a number. With a file called "images" in the way the result
    // is "images (2)".
    for (unsigned n = 1;; ++n) {
      const std::string tried = n == 1 ? std::string(name) : numbered(name, {}, n);
      zelto_fsops::Path p = parent / tried;
      if (files_.count(zelto_base::path_parts::same_key(p.native())) != 0) continue;
      if (exists(p) && !is_folder(p)) continue;
      folders_.insert(zelto_base::path_parts::same_key(p.native()));
      return p;
    }
  }

  // The file `name` inside `folder`, numbered when the place is taken.
  zelto_fsops::Path file(const zelto_fsops::Path& dir, std::string_view name) {
    const auto [stem, ext] = stem_and_ext(name);
    for (unsigned n = 1;; ++n) {
      const std::string tried = n == 1 ? std::string(name) : numbered(stem, ext, n);
      zelto_fsops::Path p = dir / tried;
      const std::string key = zelto_base::path_parts::same_key(p.native());
      // Unlike in folder, an existing folder blocks the name too. When "a.jpg" is taken, the next
      // tries are "a (2).jpg" and "a (3).jpg".
      if (files_.count(key) != 0 || folders_.count(key) != 0 || exists(p)) continue;
      files_.insert(key);
      return p;
    }
  }

 private:
  bool exists(const zelto_fsops::Path& p) const { return disk_.exists && disk_.exists(p); }
  bool is_folder(const zelto_fsops::Path& p) const { return disk_.is_folder && disk_.is_folder(p); }

  const Disk& disk_;
  std::set<std::string> files_;    // planned destinations
  std::set<std::string> folders_;  // planned shelf and group folders
};

}  // namespace

// Kinds must match exactly. An unknown or empty kind ends on "other", so every file has a shelf.
std::string_view shelf_of(std::string_view kind) {
  for (const auto& row : kShelfOf) {
    if (row.kind == kind) return row.shelf;
  }
  if (std::find(kMoreData.begin(), kMoreData.end(), kind) != kMoreData.end()) return "data";
  return "other";
}

// Reads the run of letters at the start of the stem: "IMG_1234.jpg" gives "IMG" and "2024
// trip.jpg" gives nothing. The spelling is kept, so callers lower-case the key before they
// compare.
std::optional<std::string> name_key(std::string_view file_name) {
  std::string_view stem = file_name;
  if (const auto dot = file_name.rfind('.'); dot != std::string_view::npos && dot > 0) {
    stem = file_name.substr(0, dot);
  }
  if (hash_like(stem)) return std::nullopt;

  std::size_t end = 0;
  std::size_t letters = 0;
  bool all_ascii = true;
  for (std::size_t i = 0; i < stem.size();) {
    const std::size_t at = i;
    const char32_t c = zelto_base::text::next_char(stem, i);
    if (!zelto_base::text::is_alphabetic(c)) break;
    // next_char has moved i past the letter, so the cut never falls inside a multi-byte character.
    end = i;
    ++letters;
    if (c >= 0x80 || i - at != 1) all_ascii = false;
  }
  // Two letters are enough only when one lies outside ASCII: "ab12.txt" gives no key, "사진1.jpg"
  // gives "사진".
  if (letters < 2 || (letters == 2 && all_ascii)) return std::nullopt;
  std::string key(stem.substr(0, end));
  const std::string low = zelto_base::text::lower(key);
  // Keys become folder names, and Windows reserves these as device names.
  if (low == "con" || low == "prn" || low == "aux" || low == "nul") return std::nullopt;
  return key;
}

std::vector<ShelfSummary> summary(const std::vector<presets::FileFact>& loose) {
  std::vector<ShelfSummary> out;
  for (const std::string_view shelf : kShelves) {
    ShelfSummary entry{shelf, 0, 0, {}};
    std::map<std::string, std::uint64_t> starts;
    for (const auto& f : loose) {
      if (shelf_of(f.kind) != shelf) continue;
      ++entry.count;
      entry.bytes += f.bytes;
      const auto name = zelto_base::path_parts::file_name(f.path.native());
      // A file without a readable name still counts toward its shelf; only its start is not
      // tallied.
      if (!name) continue;
      if (auto key = name_key(zelto_base::path_text::lossy(*name))) {
        ++starts[zelto_base::text::lower(*key)];
      }
    }
    if (entry.count == 0) continue;
    entry.starts.assign(starts.begin(), starts.end());
    // The map yields starts in key order and the sort is stable, so equal counts stay in that
    // order. Sorting must come before the cut to 12, or frequent starts could be dropped.
    std::stable_sort(entry.starts.begin(), entry.starts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (entry.starts.size() > 12) entry.starts.resize(12);
    out.push_back(std::move(entry));
  }
  return out;
}

// "Photos only" gives true; "photos and videos" gives false, because one word from the other list
// is enough to cancel. A request that names neither gives false as well.
bool asks_images_only(std::string_view request) {
  const std::string low = zelto_base::text::lower(request);
  return names_any(low, kImageWords) && !names_any(low, kOtherWords);
}

std::vector<presets::Candidate> candidates(const zelto_fsops::Path& root,
                                           const std::vector<presets::FileFact>& loose,
                                           bool images_only,
                                           const std::map<std::string, std::string>& shelf_names,
                                           const Disk& disk) {
  std::vector<presets::Candidate> out;
  Planner plan(disk);
  for (const std::string_view shelf : kShelves) {
    // The cap covers all shelves together, so shelves early in kShelves are served first and one
    // may be cut off part way.
    if (out.size() >= kMaxMoves) break;
    if (images_only && shelf != "images") continue;
    std::vector<Loose> files;
    std::map<std::string, std::size_t> starts;
    for (const auto& f : loose) {
      if (shelf_of(f.kind) != shelf) continue;
      const auto name = zelto_base::path_parts::file_name(f.path.native());
      // A name that cannot be written as text cannot be moved by name.
      if (!name || !zelto_base::path_text::is_utf8(*name)) continue;
      Loose l{&f, std::string(*name), zelto_base::text::lower(*name), {}, {}};
      if (auto key = name_key(*name)) {
        l.key = std::move(*key);
        l.key_low = zelto_base::text::lower(l.key);
        ++starts[l.key_low];
      }
      files.push_back(std::move(l));
    }
    if (files.empty()) continue;
    // Runs after all files are counted, since a start's total is known only then. Files below
    // kGroupMin go straight onto the shelf.
    for (auto& l : files) {
      if (!l.key_low.empty() && starts[l.key_low] < kGroupMin) l.key_low.clear();
    }
    // Grouped files come first, so their folders are planned before ungrouped files take names on
    // the same shelf. Within a group the lower-cased name decides: "IMG_1" comes before "img_2"
    // and names the folder "IMG".
    std::stable_sort(files.begin(), files.end(), [](const Loose& a, const Loose& b) {
      if (a.key_low.empty() != b.key_low.empty()) return !a.key_low.empty();
      if (a.key_low != b.key_low) return a.key_low < b.key_low;
      return a.name_low < b.name_low;
    });

    const auto named = shelf_names.find(std::string(shelf));
    const zelto_fsops::Path shelf_dir =
        plan.folder(root, named != shelf_names.end() ? std::string_view(named->second) : shelf);
    std::string group_low;
    zelto_fsops::Path group_dir;
    for (const auto& l : files) {
      if (out.size() >= kMaxMoves) break;
      zelto_fsops::Path dir = shelf_dir;
      if (!l.key_low.empty()) {
        // Files of a group come together and by name, so the first one names the folder.
        if (l.key_low != group_low) {
          group_low = l.key_low;
          group_dir = plan.folder(shelf_dir, l.key);
        }
        dir = group_dir;
      }
      presets::Candidate c;
      // The shelf goes in under its own id, even when shelf_names gives the folder another name.
      c.folder = presets::FolderFact{l.fact->path, std::string(shelf), std::nullopt, l.fact->bytes,
                                     zelto_fsops::Mode::Move};
      c.src = l.fact->path;
      c.dst = plan.file(dir, l.name);
      c.mode = zelto_fsops::Mode::Move;
      out.push_back(std::move(c));
    }
  }
  return out;
}

}  // namespace zelto_ai::tidy
