// Redrawing a root from the scan cache after the program's own changes, without a walk.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/registry.hpp"

#include <expected>
#include <filesystem>

namespace zelto_desktop_lib {
class CommandTable;

// The cached view of the root; "scan-not-cached" when there is none and the root exists,
// "scan-gone" (the root as detail) when it does not, "scan-cancelled" when a newer scan
// request or a cancel came in while it was looked up.
std::expected<view::ScanView, ApiError> scan_after_change(AppState& state,
                                                          const std::filesystem::path& root);

void add_scan_after_change_command(CommandTable& table);

}  // namespace zelto_desktop_lib
