// The store of scheduled tidy-ups, "schedules.json" in the data folder.
#pragma once

#include "zelto_desktop_lib/schedule/records.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::schedule {

inline constexpr std::string_view kStore = "schedules.json";

// Every stored job, in store order. A missing, unreadable or malformed file (one bad job
// spoils them all) reads as no jobs. night_only is worked out afresh: whether the root,
// the target or the library lies on a network volume. Never fails.
std::vector<Job> load(const std::filesystem::path& data_dir);

}  // namespace zelto_desktop_lib::schedule
