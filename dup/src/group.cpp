/*
 * Ranks duplicate groups by the bytes that would be freed if one copy of each were kept.
 */
#include "zelto_dup/group.hpp"

#include <zelto_base/path_parts.hpp>

#include <algorithm>
#include <limits>

namespace zelto_dup {

std::uint64_t wasted(const Group& g) {
  const std::uint64_t extra = g.copies.empty() ? 0 : g.copies.size() - 1;
  std::uint64_t out = 0;
  // Three copies of 10 bytes waste 20. A product too large for 64 bits becomes the maximum, so
  // such a group still sorts to the front.
  if (__builtin_mul_overflow(g.bytes, extra, &out))
    return std::numeric_limits<std::uint64_t>::max();
  return out;
}

void sort_groups(std::vector<Group>& groups) {
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    const std::uint64_t wa = wasted(a);
    const std::uint64_t wb = wasted(b);
    if (wa != wb) return wa > wb;
    if (a.bytes != b.bytes) return a.bytes > b.bytes;
    if (a.kind != b.kind) return a.kind < b.kind;
    const std::string_view pa = a.copies.empty() ? std::string_view() : a.copies[0].path;
    const std::string_view pb = b.copies.empty() ? std::string_view() : b.copies[0].path;
    return zelto_base::path_parts::compare(pa, pb) < 0;
  });
}

}  // namespace zelto_dup
