/*
 * Searches saved scans for folders by name, and summarizes one folder, walking the disk when no
 * saved result serves. Walks asked for here go through one shared slot: a detached thread fills
 * the job's result, and callers poll it for a bounded time, ending with the summary or a progress
 * reply. The call that collects the result also empties the slot. A search never starts a walk, so
 * its notes steer the agent to scan_folder instead.
 */
#include "zelto_desktop_lib/mcp/folder_tools.hpp"

#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/cache/scan_cache.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/path_parts.hpp"
#include "zelto_desktop_lib/core/platform_ioprio.hpp"
#include "zelto_desktop_lib/core/settings.hpp"
#include "zelto_desktop_lib/presets/vars.hpp"
#include "zelto_desktop_lib/scan/command.hpp"
#include "zelto_desktop_lib/view/build.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_scan/volumes.hpp>
#include <zelto_scan/walk.hpp>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace zelto_desktop_lib::mcp {

using nlohmann::json;
using zelto_base::path_text::lossy;

namespace {

// These caps keep a reply short. Entries past a cap are left out while the totals beside the lists
// still cover the full scan, so a list may add up to less than its total.
constexpr std::size_t kTopFolders = 12;
constexpr std::size_t kMixedFolders = 20;
constexpr std::size_t kSubfolders = 80;
constexpr std::size_t kKindsShown = 6;

constexpr std::string_view kNoScanNote =
    "Zelto has no saved scan yet. Use zelto_status for the drives, scan_folder a drive root, "
    "then call find_folders again.";
constexpr std::string_view kFoundNote =
    "Only the roots under `searched` were searched. Call scan_folder on a hit to see its "
    "category (movie, video, ...).";
constexpr std::string_view kNotFoundNote =
    "Not found in Zelto's saved scans (see `searched`). The folder may be on a drive Zelto has "
    "not read: scan_folder that drive root (local drives only), then call find_folders again.";
constexpr std::string_view kReadingNote =
    "Zelto is still reading this folder from disk (names and sizes only; a large drive can "
    "take 10 minutes or more). Call scan_folder with the same path again in about 30 seconds "
    "to follow it. When it finishes the summary is returned and find_folders can search it.";
constexpr std::string_view kNetworkText =
    " is on a network drive. Zelto does not read network drives on an agent's request (to keep "
    "load off the NAS). Ask the user to open this folder in Zelto (or press Refresh there), then "
    "call scan_folder again without refresh.";

using JobResult = std::variant<view::ScanView, std::string>;

json or_null(const std::optional<std::string>& v) {
  return v ? json(*v) : json(nullptr);
}

std::optional<std::string> name_of(std::string_view path) {
  const auto name = cache::last_name(path);
  if (!name) return std::nullopt;
  return lossy(*name);
}

// The cut is made on the raw path before it is turned into text: "/a/b" gives "/a", "/a" gives
// "/", and a path with no slash gives nothing.
std::optional<std::string> parent_of(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return lossy(slash == 0 ? std::string_view("/") : path.substr(0, slash));
}

// An entry whose size is not known gets null for both bytes and size, which keeps "unknown" apart
// from a real 0.
json found_json(const cache::Found& f) {
  json kinds = json::array();
  for (std::size_t i = 0; i < f.kinds.size() && i < kKindsShown; ++i) {
    const auto& k = f.kinds[i];
    kinds.push_back(json{{"kind", std::string(zelto_scan::kind::name(k.kind))},
                         {"files", k.files},
                         {"bytes", k.bytes},
                         {"size", size_text(k.bytes)}});
  }
  return json{{"path", lossy(f.path)},
              {"name", or_null(name_of(f.path))},
              {"match", std::string(cache::match_word(f.match))},
              {"bytes", f.bytes ? json(*f.bytes) : json(nullptr)},
              {"size", f.bytes ? json(size_text(*f.bytes)) : json(nullptr)},
              {"files", f.files ? json(*f.files) : json(nullptr)},
              {"kinds", std::move(kinds)},
              {"read_at", utc_text(f.read_at)}};
}

json file_json(const cache::FoundFile& f) {
  return json{{"path", lossy(f.path)},
              {"folder", or_null(parent_of(f.path))},
              {"match", std::string(cache::match_word(f.match))},
              {"kind", std::string(zelto_scan::kind::name(f.kind))},
              {"read_at", utc_text(f.read_at)}};
}

json searched_json(const cache::Searched& s) {
  return json{{"root", lossy(s.root)},
              {"read_at", utc_text(s.read_at)},
              {"updated_at", s.updated_at ? json(utc_text(*s.updated_at)) : json(nullptr)},
              {"network", s.network},
              {"folder_depth", s.folder_depth}};
}

json folder_row(const view::FolderView& f) {
  return json{{"path", f.path},
              {"name", f.name},
              {"bytes", f.bytes},
              {"size", size_text(f.bytes)},
              {"total_bytes", f.total_bytes},
              {"files", f.files},
              {"state", std::string(f.state)},
              {"modified", f.newest ? json(utc_text(*f.newest)) : json(nullptr)}};
}

// JSON has no NaN or infinity, so such a value becomes null. Others are rounded to two places:
// 0.876 becomes 87.6, then 88, then 0.88.
json confidence_json(float c) {
  const double v = static_cast<double>(c);
  if (!std::isfinite(v)) return nullptr;
  return std::round(v * 100.0) / 100.0;  // std::round goes half away from zero
}

// The counters are read one after another while the walk goes on, so dirs, files and bytes can
// stem from slightly different moments. They are good for showing progress, not for sums.
json reading_reply(const ScanJob& job) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::steady_clock::now() - job.started)
                           .count();
  const std::uint64_t bytes = job.bytes.load();
  return json{{"status", "reading"},
              {"root", lossy(job.root)},
              {"elapsed_seconds", elapsed < 0 ? 0 : elapsed},
              {"dirs", job.dirs.load()},
              {"files", job.files.load()},
              {"bytes", bytes},
              {"size", size_text(bytes)},
              {"note", kReadingNote}};
}

ToolOutcome outcome_of(JobResult result) {
  if (auto* v = std::get_if<view::ScanView>(&result)) return summary_of(*v, false);
  return std::unexpected(std::get<std::string>(std::move(result)));
}

// Follows a job for up to 20 s: its result once there (the slot is emptied), else how far
// it has come.
ToolOutcome wait_for(AppState& state, const std::shared_ptr<ScanJob>& job) {
  const auto deadline = std::chrono::steady_clock::now() + kJobWait;
  for (;;) {
    std::optional<JobResult> taken;
    {
      auto r = job->result.lock();
      // The result is moved out and cleared under its lock, so a single caller gets it even when
      // several follow the same job.
      if (!r.broken() && r->has_value()) {
        taken = std::move(**r);
        r->reset();
      }
    }
    if (taken) {
      // The result's lock is already released here. scan_folder takes the slot first and the
      // result second, so taking the slot while still holding the result could deadlock.
      auto slot = state.mcp_scan.lock();
      // A finished job may have been replaced by a newer one in the meantime; the comparison keeps
      // this call from throwing that one out.
      if (*slot == job) slot->reset();
      return outcome_of(std::move(*taken));
    }
    const auto now = std::chrono::steady_clock::now();
    // Tested after the look at the result, so a job that ends during the last nap is still
    // returned. That nap is cut to the time left: with 100 ms to go it lasts no longer than that.
    if (now >= deadline) return reading_reply(*job);
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kJobPoll, deadline - now));
  }
}

std::string failure(const ApiError& e) {
  return std::string(e.code) + ": " + e.detail;
}

// The scan command's walk, with its counts published for the reading reply.
JobResult read_folder(AppState& state, ScanJob& job) {
  // Stays in scope to the end of the function, so it covers the storing as well as the walk.
  const platform::IdleIoGuard idle;
  const settings::Settings s = settings::load(state.data_dir());
  // Both times are taken before the walk, so the saved scan is dated by when reading began. Dating
  // it by the end would make changes made during the walk look older than the scan.
  const std::uint64_t scanned_at = state.now_seconds();
  const std::int64_t since = walk_start_now();
  zelto_scan::TreeScan scan = zelto_scan::TreeScan::create(
      job.root,
      zelto_scan::ScanOptions{s.exclude_under(job.root), std::nullopt, zelto_scan::kNodeDepth});
  std::uint64_t published = 0;
  zelto_scan::Walker walker;
  auto walked = walker.run(scan, [&](const zelto_scan::TreeScan& at) {
    const auto& t = at.tree.totals;
    // Integer division turns the entry count into a step number, and the atomics are written only
    // when that number changes. Comparing steps instead of testing for an exact multiple also
    // catches a count that jumps past one.
    const std::uint64_t step = (t.dirs + t.files) / kPublishEvery;
    if (step != published) {
      published = step;
      job.dirs.store(t.dirs);
      job.files.store(t.files);
      job.bytes.store(t.bytes);
    }
    return true;
  });
  if (!walked) return failure(walk_failed(job.root, walked.error()));
  zelto_scan::Finished done = zelto_scan::finish(std::move(scan));
  // The entries after the last full step were not published yet, so the final counts are stored
  // before the saving starts.
  job.dirs.store(done.dirs);
  job.files.store(done.files);
  job.bytes.store(done.bytes);
  auto v = store_walk(state, WalkDone{job.root, std::move(done), scanned_at, since,
                                      zelto_scan::volumes::is_network(job.root)});
  if (!v) return failure(v.error());
  return std::move(*v);
}

// The thread holds its own shared pointers to the state and the job, so both outlive the request
// that started the walk, even when that request has long returned with a progress reply.
void run_job(const std::shared_ptr<AppState>& state, const std::shared_ptr<ScanJob>& job) {
  // Linux allows a thread name 15 characters plus the terminator. This one has 14; a longer one
  // would be refused and leave the thread unnamed.
  pthread_setname_np(pthread_self(), "zelto-mcp-scan");
  JobResult result;
  // Whatever goes wrong ends in the result, so the slot never stays "reading".
  try {
    // An exception that left a thread's function would end the whole process, so each one is
    // turned into an error text here.
    result = read_folder(*state, *job);
  } catch (const std::exception& e) {
    result = std::string("scan-failed: ") + e.what();
  } catch (...) {
    result = std::string("scan-failed");
  }
  auto r = job->result.lock();
  *r = std::move(result);
}

}  // namespace

// Builds the reply for both a saved scan and a walk that just ended; from_saved_result tells the
// agent which of the two it got, and read_at how old the data is.
json summary_of(const view::ScanView& v, bool from_saved_result) {
  const auto names = purpose_names_in(std::string("en"));
  json categories = json::array();
  for (const auto& c : v.categories) {
    const std::string id(c.id);
    // A category without an English name is shown under its id, so the name field is never empty
    // for lack of a translation.
    const auto name = names.find(id);
    json top = json::array();
    for (std::size_t i = 0; i < c.top.size() && i < kTopFolders; ++i) {
      top.push_back(folder_row(c.top[i]));
    }
    categories.push_back(json{{"id", id},
                              {"name", name != names.end() ? name->second : id},
                              {"bytes", c.bytes},
                              {"size", size_text(c.bytes)},
                              {"folders", c.folders},
                              {"confidence", confidence_json(c.confidence)},
                              {"suggested_mode", std::string(c.hint)},
                              {"evidence", c.chips},
                              {"top_folders", std::move(top)}});
  }
  json mixed = json::array();
  for (std::size_t i = 0; i < v.mixed.size() && i < kMixedFolders; ++i) {
    mixed.push_back(folder_row(v.mixed[i]));
  }
  json subfolders = json::array();
  for (std::size_t i = 0; i < v.children.size() && i < kSubfolders; ++i) {
    const auto& c = v.children[i];
    subfolders.push_back(
        json{{"path", c.path},
             {"name", c.name},
             {"bytes", c.bytes},
             {"size", size_text(c.bytes)},
             {"category", c.purpose ? json(std::string(*c.purpose)) : json(nullptr)}});
  }
  return json{{"root", v.root},
              {"total_bytes", v.total_bytes},
              {"total", size_text(v.total_bytes)},
              {"uncategorized_bytes", v.other_bytes},
              {"dirs", v.dirs},
              {"files", v.files},
              {"unreadable_folders", v.errors},
              {"read_at", utc_text(v.scanned_at)},
              {"from_saved_result", from_saved_result},
              {"categories", std::move(categories)},
              {"mixed_folders", std::move(mixed)},
              {"subfolders", std::move(subfolders)}};
}

ToolOutcome find_folders(const Context& ctx, const json& arguments) {
  if (!ctx.state) return std::unexpected(std::string(kNoState));
  AppState& state = *ctx.state;
  // For arguments that are not an object this is end(), so the query stays empty and the call
  // stops with the "required" error, just as for a missing, blank or non-text name.
  const auto it = arguments.is_object() ? arguments.find("name") : arguments.end();
  const std::string query =
      it != arguments.end() && it->is_string()
          ? std::string(path_parts::trim_white_space(it->get_ref<const std::string&>()))
          : std::string();
  if (query.empty()) return std::unexpected("`name` is required");
  // A missing limit takes the default, 0 is raised to 1, and a number above kMaxFindLimit is cut
  // down to it.
  const std::uint64_t limit = std::clamp<std::uint64_t>(
      count_arg(arguments, "limit").value_or(kDefaultFindLimit), 1, kMaxFindLimit);
  // The minutes are widened to 64 bits before the multiplication, so the seconds cannot overflow a
  // narrower type; 90 minutes become 5400.
  const std::uint64_t max_age = std::uint64_t{settings::load(state.data_dir()).cache_minutes} * 60;

  cache::FindResult found;
  {
    // The lock is held for loading and searching only. The JSON below is built from found, so
    // other users of the cache need not wait for it.
    auto c = state.cache.lock();
    if (c.broken()) return std::unexpected("Zelto's saved scans are busy; try again.");
    const std::uint64_t now = state.now_seconds();
    c->load();
    // A query that is not empty can still fold to an empty key. The search is then skipped and
    // found stays empty.
    const std::string folded = cache::search_key(query);
    if (!folded.empty()) found = c->find(folded, now, max_age, limit);
  }

  json hits = json::array();
  for (const auto& f : found.found) hits.push_back(found_json(f));
  json files = json::array();
  for (const auto& f : found.files) files.push_back(file_json(f));
  json searched = json::array();
  for (const auto& s : found.searched) searched.push_back(searched_json(s));
  std::string_view note = kNotFoundNote;
  // Nothing searched although the key was usable means there is no saved scan to look in. With an
  // empty key the not-found note stays, since an empty list of roots then says nothing about the
  // saved scans.
  if (found.searched.empty() && !cache::search_key(query).empty()) {
    note = kNoScanNote;
  } else if (!found.found.empty() || !found.files.empty()) {
    note = kFoundNote;
  }
  return json{{"query", query},     {"found", std::move(hits)},        {"files", std::move(files)},
              {"more", found.more}, {"searched", std::move(searched)}, {"note", note}};
}

ToolOutcome scan_folder(const Context& ctx, const json& arguments) {
  if (!ctx.state) return std::unexpected(std::string(kNoState));
  const std::shared_ptr<AppState>& state = ctx.state;
  auto path = folder_arg(arguments, "path");
  if (!path) return std::unexpected(path.error());
  const auto r = arguments.find("refresh");
  // A refresh that is missing or not a boolean, such as the text "true", counts as false and
  // raises no error.
  const bool refresh = r != arguments.end() && r->is_boolean() && r->get<bool>();
  const std::string k = cache::key(*path);

  std::shared_ptr<ScanJob> running;
  {
    auto slot = state->mcp_scan.lock();
    // Copying the pointer keeps the job alive after the slot's lock is released, so the wait below
    // does not block other calls.
    if (!slot.broken()) running = *slot;
  }
  // Comes before the refresh test, so repeated calls for the same folder follow the walk under way
  // instead of asking for another. Paths are compared by cache key, so spellings that share a key
  // meet in the same job.
  if (running && cache::key(running->root) == k) return wait_for(*state, running);

  if (!refresh) {
    // Comes before the network test, so a network folder with a saved scan is still answered; only
    // a new walk there is refused. With refresh set, a network folder gets the refusal even if a
    // saved scan exists.
    if (auto v = state->cached_scan(*path)) return summary_of(*v, true);
  }
  if (zelto_scan::volumes::is_network(*path))
    return std::unexpected(*path + std::string(kNetworkText));

  std::shared_ptr<ScanJob> job;
  {
    auto slot = state->mcp_scan.lock();
    if (slot.broken()) return std::unexpected("Zelto is busy; try again.");
    // Another call may have filled the slot since the first look, so it is tested again. A job
    // without a result blocks this one, while a finished job whose result nobody collected is
    // replaced.
    if (*slot) {
      bool busy = false;
      {
        auto result = (*slot)->result.lock();
        busy = !result->has_value();
      }
      if (busy) {
        return std::unexpected("Zelto is already reading " + (*slot)->root +
                               " for an agent (a large drive takes minutes). Call scan_folder "
                               "with that path to follow it, then ask for this folder.");
      }
    }
    // The job enters the slot under the same lock as the test above, so two calls at once cannot
    // both start a walk.
    job = std::make_shared<ScanJob>(*path);
    *slot = job;
  }
  try {
    std::thread(run_job, state, job).detach();
  } catch (const std::system_error& e) {
    // Reached when the system can't start a thread. Without emptying the slot the job would count
    // as busy for good, since nothing would ever fill its result.
    auto slot = state->mcp_scan.lock();
    if (*slot == job) slot->reset();
    return std::unexpected(std::string("scan-failed: ") + e.what());
  }
  return wait_for(*state, job);
}

}  // namespace zelto_desktop_lib::mcp
