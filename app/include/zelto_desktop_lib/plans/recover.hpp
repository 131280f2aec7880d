// Recovery as the user meets it: the steps a stopped run left unfinished, listed with what
// the disk shows, and resolved by the user's choice. Plans being run, undone or recovered
// elsewhere in this process are left alone.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"

#include <zelto_base/record.hpp>
#include <zelto_fsops/recovery.hpp>

#include <expected>

namespace zelto_desktop_lib::plans {

// The rows of recover_list: {"plan_id","seq","state","op","at"} per interrupted step, the
// operation viewed with index = seq and byte count 0.
std::expected<zelto_base::record::Json, ApiError> recover_list(AppState& state);

// Resolves the interrupted steps (keep: complete those found finished) with the disk watch
// quiet over their paths; refreshes the cached scans of those paths after a success.
std::expected<zelto_fsops::recovery::RecoverReport, ApiError> recover_apply(AppState& state,
                                                                            bool keep);

// recover_list and recover_apply (blocking).
void add_recover_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::plans
