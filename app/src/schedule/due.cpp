/*
 * Picks the jobs to run now: those whose time has come, earliest first, with night-only jobs held
 * back outside the night window.
 */
#include "zelto_desktop_lib/schedule/due.hpp"

#include <algorithm>

namespace zelto_desktop_lib::schedule {

bool in_night_window(int local_hour) {
  // Both ends count, so the window runs from 02:00 to 05:59.
  return local_hour >= 2 && local_hour <= 5;
}

void sort_due(std::vector<Job>& jobs) {
  std::stable_sort(jobs.begin(), jobs.end(),
                   [](const Job& a, const Job& b) { return a.next_at < b.next_at; });
}

std::vector<Job> due(const std::vector<Job>& jobs, std::uint64_t now, int local_hour) {
  std::vector<Job> out;
  for (const auto& job : jobs) {
    if (job.next_at > now) continue;
    if (job.night_only && !in_night_window(local_hour)) continue;
    out.push_back(job);
  }
  sort_due(out);
  return out;
}

}  // namespace zelto_desktop_lib::schedule
