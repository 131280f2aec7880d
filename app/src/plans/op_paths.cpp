/*
 * Gives the two paths an operation concerns, its source first and then its other path, whatever
 * the kind of operation.
 */
#include "zelto_desktop_lib/plans/op_paths.hpp"

namespace zelto_desktop_lib {

std::array<zelto_fsops::Path, 2> op_paths(const zelto_fsops::Op& op) {
  if (const auto* r = std::get_if<zelto_fsops::Relocate>(&op)) return {r->src, r->dst};
  if (const auto* n = std::get_if<zelto_fsops::Rename>(&op)) {
    return {n->src, zelto_fsops::renamed(n->src, n->new_name)};
  }
  // The last kind is assumed: std::get throws if the operation holds anything but a
  // ReplaceWithLink, so a further kind needs its own branch above.
  const auto& w = std::get<zelto_fsops::ReplaceWithLink>(op);
  return {w.src, w.hold};
}

}  // namespace zelto_desktop_lib
