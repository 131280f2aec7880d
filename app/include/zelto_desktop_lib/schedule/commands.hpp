// The schedules dialog's commands: schedule_list, schedule_save, schedule_remove and
// schedule_run, each answering the whole list of jobs.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/schedule/records.hpp"
#include "zelto_desktop_lib/schedule/tidy_inputs.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib {

class AppState;
class CommandTable;

namespace schedule {

// The preset's id, "-" and the 64-bit FNV-1a of "<preset>\n<root lower-cased>" in 16
// hexadecimal digits: one job per preset and root, whatever the root's letter case.
std::string job_id(std::string_view preset, const zelto_fsops::Path& root);

// Sets up (or replaces) the job of a preset for the open scan's root. A chosen target or
// library that does not exist yet is made when its parent exists.
std::expected<std::vector<Job>, ApiError> save_job(AppState& state, const ScheduleInput& input,
                                                   const std::optional<std::string>& lang);

std::expected<std::vector<Job>, ApiError> remove_job(AppState& state, std::string_view id);

}  // namespace schedule

void add_schedule_commands(CommandTable& table);

}  // namespace zelto_desktop_lib
