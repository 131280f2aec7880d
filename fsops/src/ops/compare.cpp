#include "common.hpp"

#include <algorithm>

namespace zelto_fsops::ops {

using namespace detail;

namespace {

bool same_entry_content(const Path& a, const Path& b, const files::Meta& ma,
                        const files::Meta& mb) {
  if (ma.type != mb.type) return false;
  if (ma.type == files::Type::link) {
    const auto ta = files::read_link(a);
    const auto tb = files::read_link(b);
    return ta && tb && *ta == *tb;
  }
  if (ma.type == files::Type::file) {
    if (ma.size != mb.size) return false;
    const auto da = file_digest(a);
    const auto db = file_digest(b);
    return da && db && *da == *db;
  }
  return ma.type == files::Type::folder;
}

// Walks a and b side by side, each entry equal to its twin. With `exact` both folders hold
// the same names; otherwise every name of a (but our own temporaries) is in b.
bool trees_match(const Path& a, const Path& b, bool exact) {
  if (nul_in({&a, &b})) return false;
  std::vector<std::pair<Path, Path>> stack{{a, b}};
  zelto_platform::DirReader reader;
  while (!stack.empty()) {
    const auto [pa, pb] = std::move(stack.back());
    stack.pop_back();
    const auto ma = files::lstat(pa);
    const auto mb = files::lstat(pb);
    if (!ma || !mb || !same_entry_content(pa, pb, *ma, *mb)) return false;
    if (ma->type != files::Type::folder) continue;
    auto na = files::list(pa, reader);
    if (!na) return false;
    if (exact) {
      auto nb = files::list(pb, reader);
      if (!nb) return false;
      std::sort(na->begin(), na->end());
      std::sort(nb->begin(), nb->end());
      if (*na != *nb) return false;
    }
    for (const auto& name : *na) {
      if (exact || !our_temp_name(name)) stack.emplace_back(pa / name, pb / name);
    }
  }
  return true;
}

}  // namespace

bool same_tree(const Path& a, const Path& b) {
  return trees_match(a, b, true);
}

bool covered(const Path& a, const Path& b) {
  return trees_match(a, b, false);
}

}  // namespace zelto_fsops::ops
