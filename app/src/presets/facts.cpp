/*
 * Condenses the last scan into the facts that presets work from: the top folders of each category
 * with their idle time, the drives, and the loose files lying directly in the scanned root.
 * current_scan hands out a copy of the view, facts_of builds folders and drives from it, and
 * with_loose then adds loose files by reading the root from disk. with_loose asks may_tidy first,
 * and drops what it gathered when the names in the root look like a project or a game.
 */
#include "zelto_desktop_lib/presets/facts.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/dup/hold_paths.hpp"
#include "zelto_desktop_lib/hold/holding.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>
#include <zelto_platform/dirbulk.hpp>
#include <zelto_scan/kind.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace zelto_desktop_lib {

namespace {

using zelto_ai::presets::FileFact;
using zelto_ai::presets::FolderFact;
using zelto_ai::presets::ScanFacts;
namespace kind = zelto_scan::kind;

constexpr std::array<std::string_view, 4> kNoTidyPurposes{"dev", "game", "system", "utility"};
// Compared with a lower-cased extension, so entries here must be lower-case and without the dot.
constexpr std::array<std::string_view, 7> kPartialExtensions{
    "tmp", "part", "temp", "partial", "download", "crdownload", "opdownload"};
// Matched against the whole lower-cased name of a file or a folder; a single hit marks the root as
// a project.
constexpr std::array<std::string_view, 26> kProjectNames{".hg",
                                                         ".git",
                                                         ".svn",
                                                         ".idea",
                                                         "go.mod",
                                                         ".vscode",
                                                         "pom.xml",
                                                         "gemfile",
                                                         "artisan",
                                                         "setup.py",
                                                         "makefile",
                                                         "manage.py",
                                                         "cargo.toml",
                                                         "node_modules",
                                                         "package.json",
                                                         "build.gradle",
                                                         "pubspec.yaml",
                                                         "composer.json",
                                                         "tsconfig.json",
                                                         "steam_api.dll",
                                                         "pyproject.toml",
                                                         "cmakelists.txt",
                                                         "settings.gradle",
                                                         "steam_api64.dll",
                                                         "build.gradle.kts",
                                                         "requirements.txt"};
constexpr std::array<std::string_view, 4> kProjectExtensions{"sln", "csproj", "vcxproj",
                                                             "xcodeproj"};
constexpr std::array<std::string_view, 13> kGameExtensions{
    "pak",  "bsa",  "ba2",   "vpk",    "rpf",    "mpq",    "ucas",
    "utoc", "casc", "forge", "uasset", "rgssad", "unity3d"};
constexpr std::array<std::string_view, 3> kLibraryExtensions{"so", "dylib", "dll"};
// Size assumed for every name in project_or_game, which gets names without sizes.
constexpr std::uint64_t kMiB = 1024 * 1024;

template <std::size_t N>
bool listed(std::string_view word, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// The text after the last ".", or empty without one.
std::string_view extension(std::string_view name) {
  // Only the last dot counts: "a.tar.gz" gives "gz", ".git" gives "git", and "name." gives an
  // empty text.
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

zelto_fsops::Mode mode_of_hint(std::string_view hint) {
  for (const auto& m : zelto_fsops::kModes) {
    if (m.name == hint) return m.value;
  }
  // A hint that matches no mode name falls back to a move.
  return zelto_fsops::Mode::Move;
}

std::optional<std::uint32_t> idle_days(std::optional<std::uint64_t> newest,
                                       std::uint64_t scanned_at) {
  if (!newest) return std::nullopt;
  // Whole days, rounded down: 200000 seconds before the scan gives 2. A time later than the scan
  // gives 0, since the unsigned subtraction would otherwise wrap to a huge number.
  const std::uint64_t days = *newest > scanned_at ? 0 : (scanned_at - *newest) / 86400;
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(days, std::numeric_limits<std::uint32_t>::max()));
}

// A folder of projects or games: its loose files belong to it.
bool project_or_game(const std::vector<std::string>& names) {
  // Names must arrive lower-cased, because the lists are compared byte by byte.
  std::size_t libraries = 0;
  std::size_t game_data = 0;
  for (const auto& name : names) {
    const std::string_view ext = extension(name);
    if (listed(name, kProjectNames) || listed(ext, kProjectExtensions) ||
        listed(ext, kGameExtensions)) {
      return true;
    }
    if (listed(ext, kLibraryExtensions)) ++libraries;
    if (kind::of(name, kMiB) == kind::Kind::gamedata) ++game_data;
  }
  // One library or four game data files may lie in an ordinary folder; the second library or the
  // fifth data file tips the decision.
  return libraries > 1 || game_data > 4;
}

}  // namespace

// Copies the view while the lock is held, so the caller can work on it without blocking others. A
// broken lock and a missing scan both answer "scan-needed".
std::expected<view::ScanView, ApiError> current_scan(AppState& state) {
  auto current = state.current.lock();
  if (current.broken() || !current->has_value())
    return std::unexpected(ApiError{"scan-needed", {}});
  return **current;
}

bool may_tidy(const view::ScanView& view) {
  // A root without a final name part is refused outright.
  if (!zelto_base::path_parts::file_name(view.root)) return false;
  // Folders are the same folder only when their bytes are: no case folding.
  const std::string root_key = zelto_base::path_text::key(view.root);
  // An empty HOME is treated like an unset one.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    if (zelto_base::path_text::key(home) == root_key) return false;
  }
  const auto holds = hold_names();
  if (dup::inside_hold(view.root, holds)) return false;
  for (const auto& c : view.categories) {
    // Only the root itself is compared with these categories' top folders; a listed folder further
    // down does not block tidying.
    if (!listed(c.id, kNoTidyPurposes)) continue;
    for (const auto& f : c.top) {
      if (zelto_base::path_text::key(f.path) == root_key) return false;
    }
  }
  return true;
}

// Leaves loose unfilled; with_loose adds it in a separate step because that needs a fresh read of
// the disk.
ScanFacts facts_of(const view::ScanView& view,
                   const std::vector<zelto_scan::volumes::Volume>& volumes) {
  ScanFacts facts;
  facts.root = view.root;
  const auto holds = hold_names();
  for (const auto& c : view.categories) {
    for (const auto& f : c.top) {
      // Folders inside a hold are left out, so no preset is offered them as something to move.
      if (dup::inside_hold(f.path, holds)) continue;
      facts.folders.push_back(FolderFact{f.path, std::string(c.id),
                                         idle_days(f.newest, view.scanned_at), f.total_bytes,
                                         mode_of_hint(c.hint)});
    }
  }
  for (const auto& v : volumes) {
    facts.drives.push_back(
        {v.mount, v.total_bytes, v.free_bytes, zelto_scan::volumes::fs_supports_links(v.fs_type)});
  }
  return facts;
}

ScanFacts with_loose(ScanFacts facts, const view::ScanView& view) {
  // A refused root returns the facts as they came in. Past this point loose is cleared, so a
  // folder that cannot be opened yields an empty list.
  if (!may_tidy(view)) return facts;
  facts.loose.clear();
  auto dir = zelto_platform::open_dir(view.root, true);
  if (!dir) return facts;
  zelto_platform::DirReader reader;
  std::vector<std::string> names;
  std::vector<FileFact> loose;
  std::size_t seen = 0;
  while (seen < kLooseEntryLimit) {
    auto batch = reader.next(dir->get());
    // A read error ends the loop just as the end of the folder does, and the entries read so far
    // are still used.
    if (!batch || batch->empty()) break;
    for (const auto& rec : *batch) {
      if (seen >= kLooseEntryLimit) break;
      if (rec.name == "." || rec.name == "..") continue;
      // Counts folders and skipped files too, so the limit bounds the entries examined and not
      // just the files kept.
      ++seen;
      // Recorded before the filters below: ".git" or "node_modules" can't become a loose file, yet
      // project_or_game must see it.
      names.push_back(zelto_base::text::lower(zelto_base::path_text::lossy(rec.name)));
      auto st = zelto_platform::stat_at(dir->get(), rec.name.data());
      if (!st || !S_ISREG(st->mode)) continue;
      if (rec.name.starts_with('.') || rec.name.starts_with("~$")) continue;
      // Unfinished downloads stay where they are: "film.mkv.PART" has the extension "part" once
      // lower-cased and is skipped.
      if (listed(zelto_base::text::ascii_lower(extension(rec.name)), kPartialExtensions)) continue;
      const kind::Kind k = kind::of(rec.name, st->size);
      if (k == kind::Kind::info) continue;
      loose.push_back(FileFact{zelto_base::path_parts::join(view.root, rec.name),
                               std::string(kind::name(k)), st->size});
    }
  }
  // Decided only after the loop, since a project marker may be the last entry read; one marker
  // discards the whole list.
  if (!project_or_game(names)) facts.loose = std::move(loose);
  return facts;
}

}  // namespace zelto_desktop_lib
