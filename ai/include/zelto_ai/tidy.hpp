// Shelves for files lying loose in a scanned folder: the kind of new folder each file
// belongs in, the common name start that groups files, and the summary the planner is
// shown of them.
#pragma once

#include "zelto_ai/facts.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto_ai::tidy {

// The shelves in summary order.
inline constexpr std::array<std::string_view, 9> kShelves{
    "images", "videos", "music", "documents", "design", "programs", "archives", "data", "other"};

// The shelf of a scanner kind name, compared exactly; "other" for anything unlisted.
std::string_view shelf_of(std::string_view kind);

// The leading run of letters of the name's stem, as the name spells it; none for hash-like
// names, runs shorter than two letters, two ASCII letters, and device names (con, nul ...).
std::optional<std::string> name_key(std::string_view file_name);

struct ShelfSummary {
  std::string_view shelf;
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
  // Lower-cased name starts with their file counts: most files first, then by name,
  // at most 12.
  std::vector<std::pair<std::string, std::uint64_t>> starts;
};

// One entry per shelf that holds files, in shelf order.
std::vector<ShelfSummary> summary(const std::vector<presets::FileFact>& loose);

}  // namespace zelto_ai::tidy
