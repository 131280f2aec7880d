// The facts of the open scan that presets and the AI assistant work from: its folders,
// the mounted volumes and the files lying loose in the scanned folder.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/view/records.hpp"

#include <zelto_ai/facts.hpp>
#include <zelto_scan/volumes.hpp>

#include <cstddef>
#include <expected>
#include <vector>

namespace zelto_desktop_lib {

class AppState;

// A copy of the scan view open on the map; "scan-needed" when none is open or its lock is
// broken.
std::expected<view::ScanView, ApiError> current_scan(AppState& state);

// Whether the files lying loose in the view's root may be tidied: not in a root without a
// parent, the home folder, a holding folder, or a folder that is itself a game, program or
// project.
bool may_tidy(const view::ScanView& view);

// The folders of the view category by category (those inside a holding folder left out),
// and one drive per volume. No loose files.
zelto_ai::presets::ScanFacts facts_of(const view::ScanView& view,
                                      const std::vector<zelto_scan::volumes::Volume>& volumes);

inline constexpr std::size_t kLooseEntryLimit = 20000;

// The facts with the regular files lying directly in the root, read from the disk: none
// when the root may not be tidied, cannot be listed, or turns out to be a project or game.
zelto_ai::presets::ScanFacts with_loose(zelto_ai::presets::ScanFacts facts,
                                        const view::ScanView& view);

}  // namespace zelto_desktop_lib
