/*
 * Builds the list of held items by matching folders on disk with the steps recorded in the
 * journal. hold_entries gathers the input: the journal lines, the holding folders and the
 * libraries named by scheduled jobs. list then reduces the lines to the last state of each step,
 * collects candidate folders area by area, and turns each distinct path into an entry with its
 * size, its time and the plans that put something there.
 */
#include "zelto_desktop_lib/hold/list.hpp"

#include "zelto_desktop_lib/hold/holding.hpp"
#include "zelto_desktop_lib/schedule/store.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_fsops/check/check.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace zelto_desktop_lib::hold {

namespace fs = std::filesystem;
using zelto_base::path_text::key;
using zelto_base::path_text::under;
using zelto_fsops::journal::JournalLine;
using zelto_fsops::journal::Phase;

namespace {

using StepKey = std::pair<std::string, std::uint64_t>;  // std::string orders by bytes

// Orders paths by their parts, so two spellings that compare equal take one place in a set and
// their folder is read once.
struct PathLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return zelto_base::path_parts::compare(a, b) < 0;
  }
};

// The folder holding `p`: "/a" for "/a/b" and "/a/b/", "/" for "/a"; none for "/".
std::optional<std::string> parent_of(std::string_view p) {
  auto before = zelto_base::path_parts::before_name(p);
  if (!before || before->empty()) return std::nullopt;
  std::string out(*before);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Empty when the path has no name, so a comparison with a fixed folder name just fails.
std::string_view last_name(std::string_view p) {
  return zelto_base::path_parts::file_name(p).value_or(std::string_view());
}

// stat follows links, so a link to a folder counts as a folder. A path that is gone or cannot be
// read counts as none.
bool is_folder(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Last change in whole seconds. lstat reads a link itself, not its target. A failed call or a time
// before 1970 gives 0, which sort_entries places last within its area.
std::uint64_t modified(const std::string& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || st.st_mtim.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(st.st_mtim.tv_sec);
}

// The path a step recorded where its item now lies: a relocation's destination, the hold
// of a link replacement; a rename records none.
std::optional<std::string> recorded(const zelto_fsops::Op& op) {
  if (const auto* r = std::get_if<zelto_fsops::Relocate>(&op)) return r->dst.native();
  if (const auto* h = std::get_if<zelto_fsops::ReplaceWithLink>(&op)) return h->hold.native();
  return std::nullopt;
}

// The folder in front of the first "_dead-links" component, when there is one.
std::optional<std::string> dead_links_root(std::string_view p) {
  // The root grows one component at a time: "/m/lib/_dead-links/x" gives "/m/lib". Whole
  // components are compared, so "old_dead-links" does not match.
  std::string root;
  for (const auto c : zelto_base::path_parts::components(p)) {
    if (c == "_dead-links") return root;
    root = zelto_base::path_parts::join(root, c);
  }
  return std::nullopt;
}

struct Candidate {
  std::string path;
  Area area;
};

void add_subfolders(std::vector<Candidate>& out, const std::string& folder, Area area) {
  for (const auto& p : subfolders(folder)) out.push_back({p.native(), area});
}

}  // namespace

std::string_view area_name(Area a) {
  return zelto_base::record::enum_name(a, kAreas);
}

std::expected<zelto_base::record::Json, std::string> write_json(const Entry& e) {
  // The path is the one part that can fail, so it is converted before the object is filled.
  auto path = zelto_fsops::path_json(e.path);
  if (!path) return std::unexpected(path.error());
  zelto_base::record::Json j = zelto_base::record::Json::object();
  j["path"] = std::move(*path);
  j["area"] = std::string(area_name(e.area));
  j["bytes"] = e.bytes;
  j["at"] = e.at;
  j["plans"] = e.plans;
  return j;
}

// Direct subfolders only. A folder that cannot be opened gives an empty list, so callers may pass
// paths that need not exist; an error midway keeps what was found before it.
std::vector<fs::path> subfolders(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return out;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code type_ec;
    // is_directory follows links, so links need their own test to stay out. An entry whose type
    // cannot be read is skipped.
    if (it->is_directory(type_ec) && !it->is_symlink(type_ec) && !type_ec)
      out.push_back(it->path());
  }
  return out;
}

// Groups by area, newest first within an area, then by path so that equal times still give a fixed
// order.
void sort_entries(std::vector<Entry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.area != b.area) return a.area < b.area;
    if (a.at != b.at) return a.at > b.at;
    return zelto_base::path_parts::compare(a.path.native(), b.path.native()) < 0;
  });
}

std::vector<Entry> list(const std::vector<std::string>& holding_folders,
                        const std::vector<JournalLine>& lines,
                        const std::vector<std::string>& libraries) {
  // A. The journal by step: the last hold each step named, and its last line.
  std::map<StepKey, std::string> holds;
  // Points into `lines`, which must stay unchanged while this map is in use.
  std::map<StepKey, const JournalLine*> last;
  for (const auto& line : lines) {
    const StepKey k{line.plan_id, line.seq};
    // Kept apart from the last line, because a later line of the same step may name no hold. If
    // the first line names /h/x and the closing one names nothing, /h/x is still known.
    if (line.hold) holds[k] = line.hold->native();
    last[k] = &line;
  }
  // B. What done steps recorded, in step order.
  std::vector<std::pair<std::string, std::string>> recorded_paths;
  for (const auto& [k, line] : last) {
    // Only the last line counts: a step that was once done but whose newest line has another phase
    // records no path here.
    if (line->phase != Phase::Done) continue;
    if (auto h = holds.find(k); h != holds.end()) recorded_paths.emplace_back(k.first, h->second);
    if (auto p = recorded(line->op)) recorded_paths.emplace_back(k.first, std::move(*p));
  }
  // C. Candidates, in the order that decides which of two equal paths stays.
  std::vector<Candidate> candidates;
  for (const auto& h : holding_folders) {
    add_subfolders(candidates, zelto_base::path_parts::join(h, "duplicates"), Area::Duplicates);
    add_subfolders(candidates, zelto_base::path_parts::join(h, "rebuildable"), Area::Rebuildable);
  }
  for (const auto& [plan, p] : recorded_paths) {
    const auto p1 = parent_of(p);
    const auto p2 = p1 ? parent_of(*p1) : std::nullopt;
    // The item must lie two levels below the hold: for /d/.zelto-hold/p/a.txt, p1 is
    // /d/.zelto-hold/p and p2 is /d/.zelto-hold, so p1 is listed. The check on disk drops folders
    // that have since gone.
    if (p2 && last_name(*p2) == ".zelto-hold" && is_folder(*p1)) {
      candidates.push_back({*p1, Area::Originals});
    }
  }
  for (const auto& [k, line] : last) {
    // For an aborted step the hold must be named by its last line itself; one from an earlier line
    // is not used.
    if (line->phase != Phase::Aborted || !line->hold) continue;
    if (auto p = parent_of(line->hold->native()); p && is_folder(*p)) {
      candidates.push_back({*p, Area::Partial});
    }
  }
  // Roots come from the libraries and from recorded paths, so dead links stay listed after their
  // folder is no longer the library of a job.
  std::set<std::string, PathLess> roots(libraries.begin(), libraries.end());
  for (const auto& [plan, p] : recorded_paths) {
    if (auto root = dead_links_root(p)) roots.insert(std::move(*root));
  }
  for (const auto& root : roots) {
    add_subfolders(candidates, zelto_base::path_parts::join(root, "_dead-links"), Area::DeadLinks);
  }
  // D. One entry per path, the first candidate winning.
  std::vector<Entry> out;
  std::set<std::string> seen;
  for (auto& c : candidates) {
    // Such a path is reported and skipped, so that one odd name does not cost the caller the rest
    // of the list.
    if (!zelto_base::path_text::is_utf8(c.path)) {
      std::fprintf(stderr, "zelto: holding area: left out %s (not UTF-8)\n",
                   zelto_base::path_text::lossy(c.path).c_str());
      continue;
    }
    const std::string k = key(c.path);
    if (!seen.insert(k).second) continue;
    std::set<std::string> plans;
    // A set, so a plan with several items under this folder is named once, and the ids come out
    // sorted.
    for (const auto& [plan, p] : recorded_paths) {
      if (under(key(p), k)) plans.insert(plan);
    }
    Entry e;
    // Size and time are read before the path is moved into the entry; after that move c.path no
    // longer holds it.
    e.bytes = zelto_fsops::check::tree_size(c.path);
    e.at = modified(c.path);
    e.path = std::move(c.path);
    e.area = c.area;
    e.plans.assign(plans.begin(), plans.end());
    out.push_back(std::move(e));
  }
  sort_entries(out);
  return out;
}

}  // namespace zelto_desktop_lib::hold

namespace zelto_desktop_lib {

// Reads the journal and the disk afresh at each call. A journal that cannot be opened or read is
// an error, not an empty list, and a job without a library adds nothing.
std::expected<std::vector<hold::Entry>, ApiError> hold_entries(const AppState& state) {
  auto journal = zelto_fsops::journal::Journal::in_folder(state.data_dir() / "journal");
  if (!journal) return std::unexpected(ApiError::generic(journal.error().message));
  auto lines = journal->lines();
  if (!lines) return std::unexpected(ApiError::generic(lines.error().message));
  std::vector<std::string> libraries;
  for (const auto& job : schedule::load(state.data_dir())) {
    if (job.library) libraries.push_back(job.library->native());
  }
  return hold::list(holding_dirs(), *lines, libraries);
}

}  // namespace zelto_desktop_lib
