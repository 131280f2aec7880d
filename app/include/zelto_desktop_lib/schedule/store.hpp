// The store of scheduled tidy-ups, "schedules.json" in the data folder.
#pragma once

#include "zelto_desktop_lib/schedule/records.hpp"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::schedule {

inline constexpr std::string_view kStore = "schedules.json";
inline constexpr std::size_t kMaxJobs = 32;
inline constexpr std::size_t kStoreMaxBytes = 4 * 1024 * 1024;

// Every stored job, in store order. A missing, unreadable or malformed file (one bad job
// spoils them all) reads as no jobs. night_only is worked out afresh: whether the root,
// the target or the library lies on a network volume. Never fails.
std::vector<Job> load(const std::filesystem::path& data_dir);

// night_only of a job as the volumes mounted now say.
bool touches_network(const Job& job);

// The list, pretty-printed with every key of every job, no newline after the closing
// bracket. Fails with the writer's text when a path is not UTF-8.
std::expected<std::string, std::string> store_text(const std::vector<Job>& jobs);

// Writes the list whole through a temporary file, synced and renamed into place (0600). A
// store that is there but cannot be read is first kept as schedules.json.bad, so a bad
// file is never lost to the next save.
std::expected<void, std::string> save(const std::filesystem::path& data_dir,
                                      const std::vector<Job>& jobs);

}  // namespace zelto_desktop_lib::schedule
