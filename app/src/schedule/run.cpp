/*
 * Runs one stored job unattended and writes its result back to the job list. run_scheduled copies
 * the job out of the store, run_job walks the root, turns the preset into file operations and
 * executes those that pass the plan check, and record puts the outcome and the next due time into
 * a freshly loaded list. The run lock spans the whole run, while the store lock is taken only for
 * the short load and save at the end. postpone is the other path: it marks due jobs and runs
 * nothing.
 */
#include "zelto_desktop_lib/schedule/run.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/platform_ioprio.hpp"
#include "zelto_desktop_lib/core/settings.hpp"
#include "zelto_desktop_lib/core/store_lock.hpp"
#include "zelto_desktop_lib/plans/preview.hpp"
#include "zelto_desktop_lib/plans/run.hpp"
#include "zelto_desktop_lib/presets/facts.hpp"
#include "zelto_desktop_lib/presets/ops.hpp"
#include "zelto_desktop_lib/presets/vars.hpp"
#include "zelto_desktop_lib/scan/command.hpp"
#include "zelto_desktop_lib/schedule/store.hpp"
#include "zelto_desktop_lib/view/build.hpp"

#include <zelto_ai/presets.hpp>
#include <zelto_i18n/i18n.hpp>
#include <zelto_scan/volumes.hpp>
#include <zelto_scan/walk.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <set>

namespace zelto_desktop_lib::schedule {

namespace {

using zelto_ai::presets::Dest;

// With no plan id and no error, the run went through and found nothing to do.
struct RunOutcome {
  std::uint64_t done = 0;
  std::optional<std::string> plan_id;
  std::optional<std::string> error;  // message id
};

RunOutcome failed(std::string code) {
  return RunOutcome{0, std::nullopt, std::move(code)};
}

// stat follows links, so a link to a folder passes, while a broken link or a path that can't be
// read counts as no folder.
bool is_folder(const zelto_fsops::Path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The destination the preset writes into must be there: with the drive unplugged an
// unattended run would otherwise make the mount point's path on the system disk.
bool destination_missing(const zelto_ai::presets::Preset& preset, const Job& job) {
  if (preset.dest == Dest::target) return !job.target || !is_folder(*job.target);
  if (preset.dest == Dest::library) return !job.library || !is_folder(*job.library);
  return false;
}

// A fresh walk of the root at idle disk priority, classified and put in the scan cache as
// the scan command does. The map open in the window stays as it is.
std::expected<view::ScanView, std::string> scan_root(AppState& state,
                                                     const zelto_fsops::Path& root) {
  const settings::Settings s = settings::load(state.data_dir());
  // Both times are taken before the walk, so a change made on disk during it is later than the
  // recorded start.
  const std::uint64_t started = state.now_seconds();
  const std::int64_t since = walk_start_now();
  zelto_scan::Finished done;
  {
    // One reading thread: a run in the background should not take every core.
    const platform::IdleIoGuard idle;
    zelto_scan::TreeScan scan = zelto_scan::TreeScan::create(
        root.native(),
        zelto_scan::ScanOptions{s.exclude_under(root), std::nullopt, zelto_scan::kNodeDepth});
    zelto_scan::Walker walker(1);
    auto walked = walker.run(scan);
    if (!walked)
      return std::unexpected(std::string(walk_failed(root.native(), walked.error()).code));
    done = zelto_scan::finish(std::move(scan));
  }
  // The idle guard ended with the block above, so only the walk and its finish ran under it.
  auto v = store_walk(state, WalkDone{root.native(), std::move(done), started, since,
                                      zelto_scan::volumes::is_network(root.native())});
  if (!v) return std::unexpected(std::string(v.error().code));
  return std::move(*v);
}

RunOutcome run_job(AppState& state, const Job& job, const progress::AppSlot& slot) {
  const auto* preset = zelto_ai::presets::find(job.preset);
  // Tested before the walk, so a job that can't write its result doesn't cost a full scan first.
  if (preset == nullptr || destination_missing(*preset, job)) return failed("err-generic");
  auto view = scan_root(state, job.root);
  if (!view) return failed(view.error());

  auto facts = facts_of(*view, zelto_scan::volumes::mounted());
  if (preset->loose) facts = with_loose(std::move(facts), *view);
  const zelto_ai::Vars vars = job_vars(job, facts);
  std::vector<zelto_fsops::Op> ops = all_ops(preset_ops(*preset, facts, vars, state.now_seconds()));
  if (ops.empty()) return {};

  // An issue names its operation by its index in ops, so the check comes before anything is moved
  // out. With four operations and issues at 1, 1 and 3, the set holds 1 and 3, and clean gets 0
  // and 2.
  std::set<std::uint64_t> flagged;
  for (const auto& issue : plans::check_plan(state, ops)) flagged.insert(issue.op_index);
  std::vector<zelto_fsops::Op> clean;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (flagged.count(i) == 0) clean.push_back(std::move(ops[i]));
  }
  if (clean.empty()) return {};

  const zelto_i18n::I18n t(zelto_i18n::Locale::of_request(std::string_view(job.lang)));
  zelto_fsops::Plan plan{state.new_plan_id(), t.t("preset-" + job.preset), std::move(clean)};
  // Counted as running work and held against other work on the plan, like every run.
  auto done = execute(state, plan, slot);
  if (!done) return failed("err-generic");
  return RunOutcome{*done, plan.plan_id, std::nullopt};
}

// Loads the list again under the lock, because it may have changed during the run. A job deleted
// meanwhile is not found and so is not brought back.
void record(AppState& state, const std::string& id, const RunOutcome& outcome) {
  LastRun last;
  last.at = state.now_seconds();
  last.done = outcome.done;
  last.plan_id = outcome.plan_id;
  last.error = outcome.error;
  auto held = StoreLock::take(state.schedule_lock, state.data_dir() / kStore);
  if (!held) return;  // like a failed save below
  std::vector<Job> jobs = load(state.data_dir());
  auto it = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) { return j.id == id; });
  if (it != jobs.end()) {
    // The period counts from the end of this run, not from when it was due: recorded at 1000000
    // with a period of 86400, the next is 1086400. A failed run moves on the same way.
    it->next_at = last.at + period_seconds(it->every);
    it->last = last;
    it->postponed.reset();
  }
  (void)save(state.data_dir(), jobs);
}

}  // namespace

// The defaults come from the scan and the job's own settings go over them. An unset target or
// library leaves the default in place.
zelto_ai::Vars job_vars(const Job& job, const zelto_ai::presets::ScanFacts& facts) {
  zelto_ai::Vars vars = zelto_ai::presets::default_vars(facts);
  vars.idle_days = job.idle_days;
  vars.min_bytes = job.min_bytes;
  vars.loose_images_only = job.images_only;
  if (job.target) vars.target = job.target;
  if (job.library) vars.library = job.library;
  vars.purpose_names = purpose_names_in(job.lang);
  vars.shelf_names = shelf_names_in(job.lang);
  return vars;
}

void run_scheduled(AppState& state, const AppHandle& app, std::string_view id,
                   const progress::AppSlot& slot) {
  // Held until the event is sent, so two runs never overlap. The list is loaded after the wait, so
  // a job removed in that time ends here without an event.
  const std::lock_guard run_lock(state.schedule_run_lock);
  const std::vector<Job> jobs = load(state.data_dir());
  const auto it = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) { return j.id == id; });
  if (it == jobs.end()) return;
  const Job job = *it;

  const RunOutcome outcome = run_job(state, job, slot);
  // Recorded before the event goes out, so a listener that reads the list again finds the stored
  // result.
  record(state, job.id, outcome);
  Json event;
  event["id"] = job.id;
  event["preset"] = job.preset;
  event["done"] = outcome.done;
  event["error"] = outcome.error ? Json(*outcome.error) : Json(nullptr);
  app.emit(kScheduleRan, event);
}

void postpone(AppState& state, const std::vector<Job>& due_jobs) {
  auto held = StoreLock::take(state.schedule_lock, state.data_dir() / kStore);
  if (!held) return;  // like a failed save below
  std::vector<Job> jobs = load(state.data_dir());
  bool changed = false;
  for (auto& j : jobs) {
    const bool is_due =
        std::any_of(due_jobs.begin(), due_jobs.end(), [&](const Job& d) { return d.id == j.id; });
    // A job already marked is skipped, so repeated passes on a low battery don't rewrite the
    // store. next_at stays as it was.
    if (!is_due || j.postponed == std::optional<std::string>("battery")) continue;
    j.postponed = "battery";
    changed = true;
  }
  if (changed) (void)save(state.data_dir(), jobs);
}

}  // namespace zelto_desktop_lib::schedule
