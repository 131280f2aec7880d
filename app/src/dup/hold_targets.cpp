/*
 * Plans where each given path goes when it is set aside, as move operations that are returned and
 * not carried out. A target is built from the holding folder for the path, the area, the batch, a
 * name made from the original parent folder, and the file name. The shorter overload supplies the
 * mounted volumes and the home folder.
 */
#include "zelto_desktop_lib/dup/hold_targets.hpp"

#include "zelto_desktop_lib/dup/hold_paths.hpp"
#include "zelto_desktop_lib/hold/holding.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_base/path_text.hpp>

#include <cstdlib>
#include <set>

namespace zelto_desktop_lib::dup {

namespace {

using zelto_base::path_parts::join;
using zelto_base::path_text::key;

}  // namespace

std::vector<zelto_fsops::Op> hold_targets(const std::vector<zelto_fsops::Path>& paths,
                                          std::string_view area, std::string_view batch,
                                          std::string_view name,
                                          const std::vector<zelto_scan::volumes::Volume>& volumes,
                                          const std::optional<std::string>& home) {
  std::set<std::string> taken;
  std::vector<zelto_fsops::Op> out;
  for (const auto& path : paths) {
    const std::string& p = path.native();
    const auto parent = zelto_base::path_parts::before_name(p);
    const auto file = zelto_base::path_parts::file_name(p);
    const auto holding = holding_for(volumes, home, p, name);
    // Paths without a usable parent, name or holding folder are left out silently, so the result
    // can be shorter than the input and must not be matched to it by index.
    if (!parent || parent->empty() || !file || !holding) continue;
    // What already lies in its holding folder is not moved again.
    if (zelto_base::path_text::under(key(p), key(*holding))) continue;
    const std::string folder = join(join(join(*holding, area), batch), origin_name(key(*parent)));
    std::string target = join(folder, *file);
    for (int n = 2; taken.contains(key(target)); ++n) {
      target = join(folder, zelto_base::path_text::lossy(*file) + " (" + std::to_string(n) + ")");
    }
    taken.insert(key(target));
    out.push_back(zelto_fsops::Relocate{zelto_fsops::Mode::Move, path, target});
  }
  return out;
}

std::vector<zelto_fsops::Op> hold_targets(const std::vector<zelto_fsops::Path>& paths,
                                          std::string_view area, std::string_view batch,
                                          std::string_view name) {
  std::optional<std::string> home;
  // An empty HOME counts as unset, since an empty path is no usable base folder.
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') home = h;
  return hold_targets(paths, area, batch, name, zelto_scan::volumes::mounted(), home);
}

}  // namespace zelto_desktop_lib::dup
