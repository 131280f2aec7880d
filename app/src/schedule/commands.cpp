/*
 * Lists, saves, removes and runs scheduled jobs. save_job and remove_job take the store lock, load
 * the list, change it and write it back, and the commands answer with the resulting list so the
 * caller needs no second request. A job is identified by its preset and root, so scheduling the
 * same pair again replaces the job.
 */
#include "zelto_desktop_lib/schedule/commands.hpp"

#include "zelto_desktop_lib/cache/files.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/command.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/core/store_lock.hpp"
#include "zelto_desktop_lib/presets/facts.hpp"
#include "zelto_desktop_lib/schedule/run.hpp"
#include "zelto_desktop_lib/schedule/store.hpp"

#include <zelto_ai/presets.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>
#include <zelto_i18n/locale.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace zelto_desktop_lib {

namespace schedule {

namespace {

using zelto_ai::presets::Dest;

// Missing text and text of white space alone both mean that no folder was chosen.
std::optional<zelto_fsops::Path> chosen(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto trimmed = zelto_base::text::trim_white_space(*text);
  if (trimmed.empty()) return std::nullopt;
  return zelto_fsops::Path(std::string(trimmed));
}

// The first run should find the folder the user chose; a folder whose parent is gone
// (an unplugged drive) is left for the run to report.
void make_if_parent(const std::optional<zelto_fsops::Path>& dir) {
  if (!dir) return;
  struct stat st {};
  // Only the last folder of the path is ever created. The result of mkdir is ignored, since the
  // folder often exists already and other failures show up in the run.
  if (::stat(dir->parent_path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  (void)::mkdir(dir->c_str(), 0777);
}

std::expected<std::vector<Job>, ApiError> saved(const AppState& state,
                                                const std::vector<Job>& jobs) {
  if (auto s = save(state.data_dir(), jobs); !s) {
    return std::unexpected(ApiError::generic(s.error()));
  }
  return jobs;
}

Json list_json(const std::vector<Job>& jobs) {
  auto j = write_json(jobs);
  // A job that cannot be written is never stored, so this only guards against surprises.
  return j ? *j : Json::array();
}

}  // namespace

// Hashes the preset, a newline and the lowercased root, so the same pair gives the same id each
// time; save_job relies on this to find the job it replaces.
std::string job_id(std::string_view preset, const zelto_fsops::Path& root) {
  const std::string key = std::string(preset) + "\n" +
                          zelto_base::text::lower(zelto_base::path_text::lossy(root.native()));
  // Sixteen hex digits for the 64-bit hash, padded with zeros, and one byte for the terminator.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(cache::fnv1a(key)));
  return std::string(preset) + "-" + hex;
}

std::expected<std::vector<Job>, ApiError> save_job(AppState& state, const ScheduleInput& input,
                                                   const std::optional<std::string>& lang) {
  const auto* preset = zelto_ai::presets::find(input.preset);
  if (preset == nullptr) return std::unexpected(ApiError{"err-generic", input.preset});
  // The root comes from the scan currently shown, not from the input, so without such a scan no
  // job can be saved.
  auto view = current_scan(state);
  if (!view) return std::unexpected(view.error());

  Job job;
  job.target = chosen(input.target);
  job.library = chosen(input.library);
  // Whether a folder is required depends on the preset; it is checked before a folder is made or
  // the store is touched.
  if ((preset->dest == Dest::target && !job.target) ||
      (preset->dest == Dest::library && !job.library)) {
    return std::unexpected(ApiError{"schedule-needs-dest", ""});
  }
  job.root = zelto_fsops::Path(view->root);
  job.id = job_id(preset->id, job.root);
  job.preset = std::string(preset->id);
  job.every = input.every;
  // Out-of-range input is corrected rather than refused: 0 becomes 1 day and 5000 becomes 3650.
  job.idle_days = std::clamp<std::uint32_t>(input.idle_days, 1, 3650);
  job.min_bytes = gib_to_bytes(input.min_gb);
  job.images_only = input.images_only;
  job.lang = std::string(
      zelto_i18n::Locale::of_request(lang ? std::optional<std::string_view>(*lang) : std::nullopt)
          .code());
  // The first run comes one full period after saving, and saving again starts the period anew:
  // weekly at 1,000,000 gives 1,604,800.
  job.next_at = state.now_seconds() + period_seconds(job.every);
  // Has to come after root, target and library are set, as it is worked out from the job's own
  // paths.
  job.night_only = touches_network(job);
  make_if_parent(job.target);
  make_if_parent(job.library);

  // Held until the function returns, so that another writer can't change the store between the
  // load and the save and have its change lost.
  auto held = StoreLock::take(state.schedule_lock, state.data_dir() / kStore);
  if (!held) return std::unexpected(ApiError::io("err-generic", held.error()));
  std::vector<Job> jobs = load(state.data_dir());
  auto same = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) { return j.id == job.id; });
  if (same != jobs.end()) {
    // The record of the last run is carried over to the new job; the other members come from the
    // new input.
    job.last = same->last;
    *same = std::move(job);
  } else if (jobs.size() >= kMaxJobs) {
    return std::unexpected(ApiError{"schedule-too-many", ""});
  } else {
    jobs.push_back(std::move(job));
  }
  return saved(state, jobs);
}

// An id that no job has is not an error: the list is written back as it was and returned.
std::expected<std::vector<Job>, ApiError> remove_job(AppState& state, std::string_view id) {
  auto held = StoreLock::take(state.schedule_lock, state.data_dir() / kStore);
  if (!held) return std::unexpected(ApiError::io("err-generic", held.error()));
  std::vector<Job> jobs = load(state.data_dir());
  std::erase_if(jobs, [&](const Job& j) { return j.id == id; });
  return saved(state, jobs);
}

}  // namespace schedule

void add_schedule_commands(CommandTable& table) {
  table.add(task_command("schedule_list", [](Args& args) -> Outcome {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    return reply(schedule::list_json(schedule::load((*state)->data_dir())));
  }));
  table.add(task_command("schedule_save", [](Args& args) -> Outcome {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto input = args.req<ScheduleInput>("input");
    if (!input) return std::unexpected(input.error());
    auto lang = args.opt<std::string>("lang");
    if (!lang) return std::unexpected(lang.error());
    // lang is an optional inside an expected: the check above caught a wrong type, and an absent
    // value is passed on for save_job to settle.
    auto jobs = schedule::save_job(**state, *input, *lang);
    if (!jobs) return fail(jobs.error());
    return reply(schedule::list_json(*jobs));
  }));
  table.add(task_command("schedule_remove", [](Args& args) -> Outcome {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto id = args.req<std::string>("id");
    if (!id) return std::unexpected(id.error());
    auto jobs = schedule::remove_job(**state, *id);
    if (!jobs) return fail(jobs.error());
    return reply(schedule::list_json(*jobs));
  }));
  // Running a job can take long, so it is a blocking command, unlike the three above. The list is
  // read again after the run to show what the run stored.
  table.add(
      blocking_command("schedule_run", [](Args& args) -> std::expected<BlockingWork, Failure> {
        auto state = args.state<AppState>();
        if (!state) return std::unexpected(state.error());
        auto id = args.req<std::string>("id");
        if (!id) return std::unexpected(id.error());
        // Captured by reference below, so the app handle must outlive the work.
        const AppHandle& app = args.app();
        return BlockingWork([state = *state, &app, id = std::move(*id)]() -> Outcome {
          schedule::run_scheduled(*state, app, id);
          return reply(schedule::list_json(schedule::load(state->data_dir())));
        });
      }));
}

}  // namespace zelto_desktop_lib
