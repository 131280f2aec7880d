// Where a path really leads, for the checks that must not be fooled by links.
#pragma once

#include "zelto_fsops/op.hpp"

#include <optional>
#include <string>

namespace zelto_fsops::check::where {

// The path's deepest existing ancestor resolved, with the rest of the path put back on and
// any ".." in that rest taken back lexically. None for a path holding NUL.
std::optional<std::string> resolved(const Path& path);

// Where the entry itself sits: its folder resolved and its own name kept, so a final link
// is not followed (moving a link moves the link, not what it points to).
std::string placed(const Path& path);

}  // namespace zelto_fsops::check::where
