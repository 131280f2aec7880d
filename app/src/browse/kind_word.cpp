/*
 * Sorts file names into a few kind words by extension. kind_of looks the lower-cased extension up
 * in a fixed table, and file_kind lets the scanner's own video test, which also takes the size,
 * decide first.
 */
#include "zelto_desktop_lib/browse/kind_word.hpp"

#include <zelto_scan/kind.hpp>

#include <array>
#include <string>

namespace zelto_desktop_lib::browse {

namespace {

struct KindRow {
  std::string_view word;
  std::string_view extensions;  // space-separated
};

constexpr std::array<KindRow, 5> kRows = {{
    {"text",
     "c h md rs ts js py kt cs go rb sh txt log csv tsv xml yml ini cfg env tsx jsx mjs php cpp "
     "hpp ps1 bat cmd sql htm css vue ftl nfo json yaml toml conf java html scss jsonl markdown "
     "gitignore"},
    {"image", "jpg png gif bmp svg ico jpeg webp avif"},
    {"subtitle", "smi srt vtt ass ssa sami"},
    {"audio", "mp3 wav ogg oga m4a aac flac opus weba"},
    {"video", "mp4 m4v mov mkv webm"},
}};

// Compares whole words, so "h" matches the entry "h" but not the start of "html". The last word
// has no space after it, which ends the loop.
bool listed(std::string_view list, std::string_view ext) {
  while (!list.empty()) {
    const auto space = list.find(' ');
    if (list.substr(0, space) == ext) return true;
    if (space == std::string_view::npos) break;
    list.remove_prefix(space + 1);
  }
  return false;
}

}  // namespace

// Takes what follows the last dot: "a.tar.GZ" gives "gz", ".gitignore" gives "gitignore", and both
// "README" and "a." give an empty string.
std::string extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

std::string_view kind_of(std::string_view name) {
  const std::string ext = extension_of(name);
  if (ext.empty()) return "other";
  for (const auto& row : kRows) {
    if (listed(row.extensions, ext)) return row.word;
  }
  return "other";
}

std::string_view file_kind(std::string_view name, std::uint64_t bytes) {
  // Must come before the table, which would otherwise settle names such as "x.ts" as text.
  if (zelto_scan::kind::of(name, bytes) == zelto_scan::kind::Kind::video) return "video";
  return kind_of(name);
}

}  // namespace zelto_desktop_lib::browse
