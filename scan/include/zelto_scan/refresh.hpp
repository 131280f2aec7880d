// Bringing a stored node list up to date after some paths under its root changed, by
// reading again only the folders that hold them.
#pragma once

#include "zelto_scan/tree.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <system_error>
#include <vector>

namespace zelto_scan::refresh {

// A path's comparison form: its bytes without trailing '/' ("/" stays "/").
std::string path_key(std::string_view path);

// `nodes`: parents before children, node 0 the root. The folders holding a changed path are
// read again (with the scan's own walker), new or changed sub-folders are walked whole and
// every other subtree is kept; totals and newest times are recomputed. Fails, leaving the
// caller's list as it was, when the first folder of any walk cannot be read.
// The counters of the result are summed over every walk of the call.
std::expected<Finished, std::error_code> refresh(const std::vector<DirNode>& nodes,
                                                 std::uint16_t node_depth,
                                                 const std::vector<std::string>& excludes,
                                                 const std::vector<std::string>& changed);

}  // namespace zelto_scan::refresh
