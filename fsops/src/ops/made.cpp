/*
 * Creates links, removes single entries and whole trees, and keeps track of folders that have to
 * be created so they can be taken back. missing_parents must run before the folders are made,
 * because it lists those not there yet; remove_made later takes that list. The removers look with
 * lstat first, so a link is handled as a link and its target stays untouched. Those returning
 * Result stop at their first failure, while remove_made passes over what it cannot remove.
 */
#include "common.hpp"

#include <zelto_base/path_parts.hpp>

#include <algorithm>

namespace zelto_fsops::ops {

using namespace detail;
namespace parts = zelto_base::path_parts;

void missing_parents(const Path& folder, std::vector<Path>& made) {
  std::vector<Path> found;
  std::optional<Path> at = folder;
  // Climbs until an ancestor exists; a relative path such as x/y ends at the empty path instead.
  while (at && !at->empty() && !files::lstat(*at)) {
    found.push_back(*at);
    at = parent_of(*at);
  }
  // Walked backwards so that outer folders come first: with only /a present, /a/b/c adds /a/b and
  // then /a/b/c.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    const bool listed = std::any_of(made.begin(), made.end(), [&](const Path& m) {
      return parts::same(m.native(), it->native());
    });
    if (!listed) made.push_back(*it);
  }
}

void remove_made(const std::vector<Path>& made) {
  std::vector<const Path*> order;
  for (const auto& p : made) order.push_back(&p);
  // Deeper paths go first, since a parent can only be removed once the folders inside it are gone.
  std::stable_sort(order.begin(), order.end(), [](const Path* a, const Path* b) {
    return parts::components(a->native()).size() > parts::components(b->native()).size();
  });
  for (const Path* p : order) {
    if (nul_in({p})) continue;
    const auto m = files::lstat(*p);
    if (!m || m->type != files::Type::folder) continue;
    (void)files::remove_dir(*p);  // only an empty folder goes; the rest is kept silently
  }
}

Result remove_empty_dir(const Path& p) {
  if (auto e = nul_in({&p})) return std::unexpected(*e);
  const auto m = files::lstat(p);
  if (!m) return std::unexpected(sys(m.error(), p));
  if (m->type != files::Type::folder) {
    return std::unexpected(Error::other("폴더가 아닙니다: " + display(p)));
  }
  if (auto r = files::remove_dir(p); !r) return std::unexpected(sys(r.error(), p));
  return {};
}

Result remove_link(const Path& p) {
  if (auto e = nul_in({&p})) return std::unexpected(*e);
  const auto m = files::lstat(p);
  if (!m) return std::unexpected(sys(m.error(), p));
  // unlink would take an ordinary file as well, so this check is what limits the function to
  // links.
  if (m->type != files::Type::link) {
    return std::unexpected(Error::other("링크가 아닙니다: " + display(p)));
  }
  if (auto r = files::unlink(p); !r) return std::unexpected(sys(r.error(), p));
  return {};
}

// Depth first with an explicit stack: a folder is taken again, for its own removal, once
// everything listed in it has gone.
Result remove_tree(const Path& p) {
  if (auto e = nul_in({&p})) return std::unexpected(*e);
  const auto top = files::lstat(p);
  if (!top) return std::unexpected(sys(top.error(), p));
  if (top->type != files::Type::folder) {
    if (auto r = files::unlink(p); !r) return std::unexpected(sys(r.error(), p));
    return {};
  }
  struct Item {
    Path path;
    bool emptied;
  };
  std::vector<Item> stack{{p, false}};
  zelto_platform::DirReader reader;
  while (!stack.empty()) {
    Item item = std::move(stack.back());
    stack.pop_back();
    if (item.emptied) {
      if (auto r = files::remove_dir(item.path); !r) {
        return std::unexpected(sys(r.error(), item.path));
      }
      continue;
    }
    auto names = files::list(item.path, reader);
    if (!names) return std::unexpected(sys(names.error(), item.path));
    // Pushed before its subfolders, so the last-in-first-out order brings it back only after they
    // have all been removed.
    stack.push_back({item.path, true});
    for (const auto& name : *names) {
      const Path child = item.path / name;
      const auto m = files::lstat(child);
      if (!m) return std::unexpected(sys(m.error(), child));
      if (m->type == files::Type::folder) {
        stack.push_back({child, false});
      } else if (auto r = files::unlink(child); !r) {
        return std::unexpected(sys(r.error(), child));
      }
    }
  }
  return {};
}

Result make_link(const Path& link, const Path& target) {
  if (auto e = nul_in({&link, &target})) return std::unexpected(*e);
  if (auto r = make_parent(link); !r) return r;
  // stat follows links, so a missing target is refused here instead of leaving a dangling link.
  if (const auto t = files::stat(target); !t) return std::unexpected(sys(t.error(), target));
  if (auto r = files::make_symlink(target, link); !r) return std::unexpected(sys(r.error(), link));
  return {};
}

}  // namespace zelto_fsops::ops
