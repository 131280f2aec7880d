// Scheduled tidy-ups, as schedules.json stores them and the schedule commands answer them.
#pragma once

#include <zelto_base/record.hpp>
#include <zelto_fsops/path_json.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace zelto_desktop_lib::schedule {

enum class Every : std::uint8_t { Daily, Weekly, Monthly };

inline constexpr std::array<zelto_base::record::Variant<Every>, 3> kEvery{{
    {Every::Daily, "daily"},
    {Every::Weekly, "weekly"},
    {Every::Monthly, "monthly"},
}};

// Seconds from one run to the next.
std::uint64_t period_seconds(Every e);

struct LastRun {
  std::uint64_t at = 0;
  std::uint64_t done = 0;  // 0 when the run failed
  std::optional<std::string> plan_id;
  std::optional<std::string> error;  // message id of the failure that ended the run
};

struct Job {
  std::string id;  // the preset id, "-" and 16 hexadecimal digits
  std::string preset;
  zelto_fsops::Path root;
  Every every = Every::Daily;
  std::uint32_t idle_days = 0;
  std::uint64_t min_bytes = 0;
  std::optional<zelto_fsops::Path> target;
  std::optional<zelto_fsops::Path> library;
  bool images_only = false;
  std::string lang;
  std::uint64_t next_at = 0;
  std::optional<LastRun> last;
  // Written but never read: it is worked out again from the volumes after each load.
  bool night_only = false;
  std::optional<std::string> postponed;  // why a due run was held back, e.g. "battery"
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Every& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, LastRun& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Job& out);

void to_json(zelto_base::record::Json& j, const Every& e);
void to_json(zelto_base::record::Json& j, const LastRun& r);
// Fail with the invalid-UTF-8 path text when a path is not UTF-8.
std::expected<zelto_base::record::Json, std::string> write_json(const Job& job);
std::expected<zelto_base::record::Json, std::string> write_json(const std::vector<Job>& jobs);

}  // namespace zelto_desktop_lib::schedule
