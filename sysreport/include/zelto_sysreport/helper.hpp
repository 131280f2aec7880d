// The system report helper process (--sysreport-helper) and the report it writes. This
// system has no collection: every report is the empty one that says so.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_sysreport::helper {

inline constexpr std::string_view kSections[] = {"security-log", "defender-log", "system-log",
                                                 "rdp-log"};

struct HelperArgs {
  std::string work_dir;  // as given
  std::string id;        // 32 lower-case hex digits
  std::uint32_t days = 0;
  std::vector<std::string> sections;
};

// The four arguments after the mode flag, or none when any is refused.
std::optional<HelperArgs> parse_helper_args(const std::vector<std::string>& args);

// The canonical text of a folder path (links, "." and ".." resolved; invalid bytes
// replaced), or none when it cannot be resolved.
std::optional<std::string> helper_work_dir(const std::filesystem::path& path);

// The report as compact JSON: nothing collected, `supported` false.
std::string empty_report(std::uint64_t collected_at, std::uint32_t days);

// Seconds since 1970, 0 before.
std::uint64_t now_seconds();

// Writes <work-dir>/sysreport-<id>.json, never over an existing file. Exit code: 0 written;
// 2 arguments refused; 3 the file could not be created or written whole (a partly
// written file of this run is removed).
int helper_main(const std::vector<std::string>& args);

}  // namespace zelto_sysreport::helper
