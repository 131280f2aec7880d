// Several whole-drive scans seen as one: the scope of an AI request across all drives.
#pragma once

#include "zelto_desktop_lib/view/records.hpp"

#include <vector>

namespace zelto_desktop_lib::view {

// The views merged in their order: categories of the same id summed (confidence weighted
// by bytes, the hint of the larger side, chips and top folders joined), categories, top
// and mixed folders largest first and cut to the longest input list (chips to 6), one
// child per view, root "R1 + R2 + ...". The result is cached and never fast.
ScanView merge(const std::vector<ScanView>& views);

}  // namespace zelto_desktop_lib::view
