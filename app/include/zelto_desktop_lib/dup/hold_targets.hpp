// Where the duplicate finder's plan moves the copies it sets aside: into the holding folder
// of each copy's own volume, under an area ("duplicates", "rebuildable"), a batch folder of
// the plan and the origin label of the copy's parent folder.
#pragma once

#include <zelto_fsops/op.hpp>
#include <zelto_scan/volumes.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::dup {

// One move per path that can be held, in the given order: to holding/area/batch/label/name,
// with " (2)", " (3)" ... after the name when this call already gave that target out. A path
// without a parent or a name, on no volume, or already inside its holding folder is left
// out. The disk is not consulted.
std::vector<zelto_fsops::Op> hold_targets(const std::vector<zelto_fsops::Path>& paths,
                                          std::string_view area, std::string_view batch,
                                          std::string_view name,
                                          const std::vector<zelto_scan::volumes::Volume>& volumes,
                                          const std::optional<std::string>& home);
// The same for the mounted volumes and $HOME.
std::vector<zelto_fsops::Op> hold_targets(const std::vector<zelto_fsops::Path>& paths,
                                          std::string_view area, std::string_view batch,
                                          std::string_view name);

}  // namespace zelto_desktop_lib::dup
