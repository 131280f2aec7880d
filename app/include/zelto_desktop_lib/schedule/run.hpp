// One scheduled tidy-up from start to end: a fresh scan of the job's folder at idle disk
// priority, the preset's operations without the ones the pre-flight check flags, the run
// like every other plan run, the outcome in the job's `last` and the "schedule-ran" event.
#pragma once

#include "zelto_desktop_lib/core/command.hpp"
#include "zelto_desktop_lib/core/progress.hpp"
#include "zelto_desktop_lib/schedule/records.hpp"

#include <zelto_ai/facts.hpp>
#include <zelto_ai/vars.hpp>

#include <string_view>

namespace zelto_desktop_lib {

class AppState;

namespace schedule {

inline constexpr std::string_view kScheduleRan = "schedule-ran";

// The variables of a job's run: the defaults of the facts with the job's own values and the
// names of its language. presets.json plays no part.
zelto_ai::Vars job_vars(const Job& job, const zelto_ai::presets::ScanFacts& facts);

// Runs the job with this id, if there is one; one scheduled run at a time. Nothing is
// recorded and no event is sent for an id no job has.
void run_scheduled(AppState& state, const AppHandle& app, std::string_view id,
                   const progress::AppSlot& slot = progress::app_slot());

// Marks the due jobs as held back by a low battery (once); a write error is ignored.
void postpone(AppState& state, const std::vector<Job>& due_jobs);

}  // namespace schedule

}  // namespace zelto_desktop_lib
