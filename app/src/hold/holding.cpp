/*
 * Works out holding-folder paths from a list of volumes, a home folder and the translated folder
 * names. Both questions, the folder for one path and the folders on all volumes, are answered
 * through dup::join_on_volume, which gets the home only for the volume that holds it. The
 * overloads without a volume list read the mounted volumes and HOME at each call and pass them on.
 */
#include "zelto_desktop_lib/hold/holding.hpp"

#include "zelto_desktop_lib/dup/hold_paths.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_i18n/i18n.hpp>

#include <algorithm>
#include <cstdlib>

namespace zelto_desktop_lib {

// One name per locale, in the order of Locale::all(). Equal translations are kept, so callers that
// need distinct folders must filter them.
std::vector<std::string> hold_names() {
  // The catalogue is part of the program, so the names never change while it runs.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto locale : zelto_i18n::Locale::all()) {
      out.push_back(zelto_i18n::I18n(locale).t("hold-folder"));
    }
    return out;
  }();
  return names;
}

namespace {

using zelto_scan::volumes::Volume;

// An empty HOME counts as unset.
std::optional<std::string> env_home() {
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') return std::string(h);
  return std::nullopt;
}

// Home, when the volume holding it is `volume`.
std::optional<std::string> home_on(const std::vector<Volume>& volumes, const Volume& volume,
                                   const std::optional<std::string>& home) {
  if (!home) return std::nullopt;
  // Volumes are matched by mount path. If /home covers /home/me, the home is returned for the
  // volume at /home and none for the one at /.
  const auto of_home = zelto_scan::volumes::covering(volumes, *home);
  if (!of_home || of_home->mount != volume.mount) return std::nullopt;
  return home;
}

}  // namespace

std::optional<std::string> holding_for(const std::vector<Volume>& volumes,
                                       const std::optional<std::string>& home,
                                       std::string_view path, std::string_view name) {
  // Mount paths are absolute, so a relative path lies on none of them.
  if (!path.starts_with('/')) return std::nullopt;
  const auto volume = zelto_scan::volumes::covering(volumes, path);
  if (!volume) return std::nullopt;
  return dup::join_on_volume(volume->mount, name, home_on(volumes, *volume, home));
}

std::optional<std::string> holding_for(std::string_view path, std::string_view name) {
  return holding_for(zelto_scan::volumes::mounted(), env_home(), path, name);
}

std::vector<std::string> holding_dirs(const std::vector<Volume>& volumes,
                                      const std::optional<std::string>& home) {
  // Names of all locales are tried, so a folder named in another language than the current one is
  // listed too.
  const std::vector<std::string> names = hold_names();
  std::vector<std::string> out;
  for (const auto& volume : volumes) {
    const auto own_home = home_on(volumes, volume, home);
    for (const auto& name : names) {
      std::string candidate = dup::join_on_volume(volume.mount, name, own_home);
      // Compared as paths, not as text. The first of two equal paths stays, which keeps the result
      // ordered by volume, then by locale.
      const bool known = std::any_of(out.begin(), out.end(), [&](const std::string& p) {
        return zelto_base::path_parts::same(p, candidate);
      });
      if (!known) out.push_back(std::move(candidate));
    }
  }
  return out;
}

std::vector<std::string> holding_dirs() {
  return holding_dirs(zelto_scan::volumes::mounted(), env_home());
}

}  // namespace zelto_desktop_lib
