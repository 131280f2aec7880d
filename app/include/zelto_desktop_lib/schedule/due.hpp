// Which scheduled jobs run in one pass of the scheduler, and in what order.
#pragma once

#include "zelto_desktop_lib/schedule/records.hpp"

#include <cstdint>
#include <vector>

namespace zelto_desktop_lib::schedule {

// Jobs that touch a network volume run only from 02:00 to 05:59 local time.
bool in_night_window(int local_hour);

// Orders jobs by next_at, earliest first; equal times keep store order.
void sort_due(std::vector<Job>& jobs);

// Copies of the jobs due at `now` (next_at not after it; night-only jobs only in the
// night window), in the order they run.
std::vector<Job> due(const std::vector<Job>& jobs, std::uint64_t now, int local_hour);

}  // namespace zelto_desktop_lib::schedule
