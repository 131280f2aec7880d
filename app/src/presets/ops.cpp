/*
 * Turns a preset and the scan facts into file operations. preset_ops asks zelto_ai for candidates,
 * and for a library preset it also plans to shelve dead links and filters out links that would
 * repeat an existing one. all_ops then flattens both parts into one list. The disk is only read
 * here; the moves and links are described, not carried out.
 */
#include "zelto_desktop_lib/presets/ops.hpp"

#include "zelto_desktop_lib/core/hooks.hpp"
#include "zelto_desktop_lib/presets/vars.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace zelto_desktop_lib {

namespace {

namespace fs = std::filesystem;
using zelto_ai::presets::Candidate;
using zelto_ai::presets::Dest;
using zelto_fsops::Mode;
using zelto_fsops::Path;
using zelto_fsops::Relocate;

bool is_link(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_symlink(ec);
}

bool is_real_folder(const fs::directory_entry& e) {
  std::error_code ec;
  // is_directory follows links, so without the first test a link to a folder would pass as a
  // folder.
  return !is_link(e) && e.is_directory(ec);
}

// A link whose target cannot be reached.
bool dead(const fs::path& link) {
  // status follows the link, so the error is set for a missing target as well as for a loop or a
  // folder that may not be searched.
  std::error_code ec;
  (void)fs::status(link, ec);
  return static_cast<bool>(ec);
}

std::vector<fs::directory_entry> entries(const fs::path& dir) {
  std::vector<fs::directory_entry> out;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list; an error midway keeps the entries already
  // read.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    out.push_back(*it);
  }
  return out;
}

std::vector<zelto_fsops::Op> dead_links(const Path& library, std::uint64_t now) {
  // With now 1700, a dead link "a" in "Music" goes to 1700/Music/a under the shelf folder, so runs
  // at different times stay apart.
  const Path shelf = library / std::string(kDeadLinks) / std::to_string(now);
  std::vector<std::pair<Path, Path>> moves;
  for (const auto& folder : entries(library)) {
    if (folder.path().filename() == kDeadLinks || !is_real_folder(folder)) continue;
    for (const auto& e : entries(folder.path())) {
      if (!is_link(e) || !dead(e.path())) continue;
      moves.emplace_back(e.path(), shelf / folder.path().filename() / e.path().filename());
    }
  }
  // Directory order is unspecified; sorting makes the plan repeatable.
  std::sort(moves.begin(), moves.end());
  std::vector<zelto_fsops::Op> out;
  for (auto& [src, dst] : moves)
    out.emplace_back(Relocate{Mode::Move, std::move(src), std::move(dst)});
  return out;
}

// The real paths the links inside a folder lead to.
std::set<Path> linked_from(const Path& folder) {
  std::set<Path> out;
  for (const auto& e : entries(folder)) {
    if (!is_link(e)) continue;
    std::error_code ec;
    auto real = fs::canonical(e.path(), ec);
    // A dead link has no real path and is left out of the set.
    if (!ec) out.insert(std::move(real));
  }
  return out;
}

// Keeps link_only candidates from linking a folder twice or onto a taken name.
std::vector<Candidate> without_second_links(std::vector<Candidate> list) {
  std::map<Path, std::set<Path>> linked;  // purpose folder -> real paths linked there
  PlannedTargets planned;
  std::vector<Candidate> out;
  for (auto& c : list) {
    // Candidates in other modes pass through unchanged, and their targets are not entered in
    // planned.
    if (c.mode != Mode::LinkOnly) {
      out.push_back(std::move(c));
      continue;
    }
    const Path folder = c.dst.parent_path();
    auto slot = linked.find(folder);
    // Each purpose folder is read from disk once; later candidates reuse the set.
    if (slot == linked.end()) slot = linked.emplace(folder, linked_from(folder)).first;
    std::error_code ec;
    Path real = fs::canonical(c.src, ec);
    // Comparing real paths catches a source already linked under another name. A source that
    // cannot be resolved is dropped too.
    if (ec || slot->second.count(real) != 0) continue;

    std::optional<Path> chosen;
    if (is_free_target(c.dst, planned)) chosen = c.dst;
    const std::string name = c.dst.filename().string();
    // If "Photos" is taken, "Photos (2)" is tried, then "Photos (3)", up to kMaxLinkNumber; with
    // none free the candidate is dropped.
    for (unsigned n = 2; !chosen && n <= kMaxLinkNumber; ++n) {
      Path tried = folder / (name + " (" + std::to_string(n) + ")");
      if (is_free_target(tried, planned)) chosen = std::move(tried);
    }
    if (!chosen) continue;
    // Nothing is on disk yet, so later candidates learn of this name and this source only through
    // these two sets.
    planned.insert(*chosen);
    slot->second.insert(std::move(real));
    c.dst = std::move(*chosen);
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

zelto_fsops::Op candidate_op(const Candidate& c) {
  return Relocate{c.mode.value_or(Mode::Move), c.src, c.dst};
}

PresetOps preset_ops(const zelto_ai::presets::Preset& preset,
                     const zelto_ai::presets::ScanFacts& facts, const zelto_ai::Vars& vars,
                     std::uint64_t now) {
  PresetOps out;
  // This check must come first, as the library is dereferenced below.
  if (preset.dest == Dest::library && !vars.library) return out;
  out.candidates = zelto_ai::presets::candidates_on(preset, facts, vars, disk_lookup());
  if (preset.dest != Dest::library) return out;
  out.further = dead_links(*vars.library, now);
  out.candidates = without_second_links(std::move(out.candidates));
  return out;
}

std::vector<zelto_fsops::Op> all_ops(const PresetOps& ops) {
  std::vector<zelto_fsops::Op> out;
  out.reserve(ops.candidates.size() + ops.further.size());
  // Candidates come first and in order, so the operation at index i belongs to candidate i until
  // they run out.
  for (const auto& c : ops.candidates) out.push_back(candidate_op(c));
  out.insert(out.end(), ops.further.begin(), ops.further.end());
  return out;
}

}  // namespace zelto_desktop_lib
