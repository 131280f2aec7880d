// Folders that a build or package tool can make again (installed packages, virtual
// environments, build output, caches): listed apart as rebuildable, and with everything
// inside them kept out of the duplicate groups.
#pragma once

#include "zelto_dup/tree.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto_dup {

struct Regenerable {
  std::string path;       // raw bytes
  std::string_view kind;  // "node_modules", "cargo-target", ...
  std::uint64_t bytes = 0;
  std::uint64_t files = 0;
};

}  // namespace zelto_dup

namespace zelto_dup::regen {

struct Detected {
  std::vector<Regenerable> list;  // largest first
  std::vector<bool> inside;       // per folder: regenerable or below one
};

// Needs a rolled-up tree. The root is never regenerable; an empty regenerable folder is
// marked but not listed.
Detected detect(const tree::Tree& tree);

// Bytes descending, then paths by components ascending; stable.
void sort_regenerable(std::vector<Regenerable>& list);

}  // namespace zelto_dup::regen
