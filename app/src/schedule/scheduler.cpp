/*
 * Looks for due jobs on a background thread and runs them one after another. The thread waits once
 * before its first pass and then between passes, and the stop token ends either wait early. A pass
 * that has begun is not cut short by the token.
 */
#include "zelto_desktop_lib/schedule/scheduler.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/schedule/due.hpp"
#include "zelto_desktop_lib/schedule/run.hpp"
#include "zelto_desktop_lib/schedule/store.hpp"

#include <zelto_platform/power.hpp>

#include <ctime>

namespace zelto_desktop_lib::schedule {

int local_hour() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (now == static_cast<std::time_t>(-1) || ::localtime_r(&now, &parts) == nullptr) return 0;
  return parts.tm_hour;
}

// Battery state is asked for only when something is due, and a low battery puts off the whole
// batch.
void scheduler_pass(AppState& state, const AppHandle& app, std::uint64_t now, int hour,
                    const std::function<bool()>& battery_low) {
  const std::vector<Job> due_jobs = due(load(state.data_dir()), now, hour);
  if (due_jobs.empty()) return;
  if (battery_low()) {
    postpone(state, due_jobs);
    return;
  }
  for (const auto& job : due_jobs) run_scheduled(state, app, job.id);
}

void Scheduler::start(const AppHandle& app) {
  const std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  // app is held by reference, so it must outlive the thread.
  thread_ = std::jthread([this, &app](std::stop_token stop) {
    auto state = app.registry.get<AppState>();
    if (!state) return;
    auto wait = [&](std::chrono::seconds gap) {
      std::unique_lock held(mutex_);
      // Woken only to stop; a spurious wake goes back to sleep for the time that is left.
      return !wake_.wait_for(held, stop, gap, [] { return false; }) && !stop.stop_requested();
    };
    if (!wait(kFirstPass)) return;
    while (!stop.stop_requested()) {
      scheduler_pass(*state, app, state->now_seconds(), local_hour(),
                     [] { return zelto_platform::power::battery_low(); });
      if (!wait(kPassGap)) return;
    }
  });
}

// Takes no lock, because a woken wait needs mutex_ to return and the join would then never end.
// After the join, start can launch a new thread.
void Scheduler::stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
}

}  // namespace zelto_desktop_lib::schedule
