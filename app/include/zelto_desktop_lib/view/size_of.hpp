// The size a scan view already knows for a folder, so previews need no walk of their own.
#pragma once

#include "zelto_desktop_lib/view/records.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace zelto_desktop_lib::view {

// The `total_bytes` of the first folder row whose path is the path's text: every
// category's top folders in category order, then the mixed folders; none without a row.
std::optional<std::uint64_t> size_of(const ScanView& view, const std::filesystem::path& path);

}  // namespace zelto_desktop_lib::view
