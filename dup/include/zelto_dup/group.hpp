// One set of identical copies found by a duplicate search, and the order in which the
// search answers them: most wasted space first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelto_dup {

enum class GroupKind : std::uint8_t { folder = 0, file = 1 };

struct Copy {
  std::string path;  // raw bytes
  std::optional<std::uint64_t> newest;
};

struct Group {
  GroupKind kind = GroupKind::folder;
  std::string name;          // the first copy's display name
  std::uint64_t bytes = 0;   // one copy
  std::uint64_t files = 0;   // in one copy; 1 for a file group
  std::vector<Copy> copies;  // at least two, shortest path first
};

// bytes × (copies − 1), saturating at the largest u64.
std::uint64_t wasted(const Group& g);

// Wasted bytes descending, bytes descending, folders before files, then the first copy's
// path by components ascending; stable.
void sort_groups(std::vector<Group>& groups);

}  // namespace zelto_dup
