// The duplicate removal plan: the user's picks after a search, each pair verified again by
// every byte, turned into moves into the holding folders (or links to the kept copy) and
// checked before anything is touched. Nothing on disk changes here.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/command.hpp"
#include "zelto_desktop_lib/core/job_progress.hpp"
#include "zelto_desktop_lib/dup/records.hpp"

#include <zelto_base/blake3.hpp>
#include <zelto_base/blake3_files.hpp>
#include <zelto_dup/error.hpp>
#include <zelto_dup/plan_input.hpp>
#include <zelto_fsops/op.hpp>
#include <zelto_i18n/locale.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelto_desktop_lib {

class AppState;
class CommandTable;

namespace dup {

// True when `path` neither equals, contains nor lies inside any of `others`, compared as
// path keys.
bool apart(std::string_view path, const std::vector<std::string>& others);

// A move of a removal becomes a replacement by a link to its kept copy, the move's target
// serving as the hold; an op whose source has no kept copy in `kept` stays as it is.
zelto_fsops::Op as_link(const zelto_fsops::Op& op,
                        const std::unordered_map<std::string, std::string>& kept);

// "YYYY-MM-DD-S": the UTC date and the seconds since UTC midnight; 1970-01-01-0 before 1970.
std::string date_stamp(std::chrono::system_clock::time_point now);

// The digest of a folder's contents by every byte: each regular file's relative path
// (names lower-cased unless `exact_names`), size and full digest in name order, then the
// number of files. A folder without any file has none (invalid input).
std::expected<zelto_base::blake3::Digest, zelto_dup::Error> content_digest(
    const std::string& path, zelto_base::blake3::FileHasher& hasher, VerifyProgress& progress,
    bool exact_names);

// Cancels a running search (and an older build) and is cancelled by dup_cancel or a newer
// search or build. Errors: "dup-overlap" (a kept copy overlaps a copy or folder to set
// aside, detail the kept path), "dup-nothing", "scan-cancelled", "scan-failed".
std::expected<PlanReply, ApiError> build_plan(AppState& state, const AppHandle& app,
                                              const zelto_dup::DupPlanInput& input,
                                              zelto_i18n::Locale locale);

}  // namespace dup

// dup_plan.
void add_dup_plan_command(CommandTable& table);

}  // namespace zelto_desktop_lib
