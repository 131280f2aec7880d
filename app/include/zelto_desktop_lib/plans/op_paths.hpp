// The two paths one operation touches, as the disk watch and the scan cache are told:
// source and destination, the renamed path, or source and hold (never a link's target).
#pragma once

#include <zelto_fsops/op.hpp>

#include <array>

namespace zelto_desktop_lib {

std::array<zelto_fsops::Path, 2> op_paths(const zelto_fsops::Op& op);

}  // namespace zelto_desktop_lib
