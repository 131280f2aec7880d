// One folder of a view as the map lists it (a category's top folders, the mixed list).
#pragma once

#include "zelto_desktop_lib/view/records.hpp"

#include <zelto_affinity/score.hpp>
#include <zelto_scan/tree.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::view {

// What the view builder knows of every folder, indexed like the node list.
struct FolderFacts {
  std::span<const zelto_scan::DirNode> nodes;
  std::span<const std::optional<std::string_view>> effective;  // the category the view shows
  std::span<const std::uint64_t> region_bytes;                 // kept at region roots
  std::span<const std::uint8_t> confirmed;                     // 1: placed by the user's rules
  std::span<const zelto_affinity::score::Verdict> verdicts;
};

// The last component of a raw path as text, or none when it is not a plain name
// ("", ".", "..").
std::optional<std::string> plain_name(std::string_view path);

// `i` is always a valid position.
FolderView folder_view_of(const FolderFacts& facts, std::size_t i);

}  // namespace zelto_desktop_lib::view
