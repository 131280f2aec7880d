#include "zelto_desktop_lib/hold/holding.hpp"

#include "zelto_desktop_lib/dup/hold_paths.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_i18n/i18n.hpp>

#include <algorithm>
#include <cstdlib>

namespace zelto_desktop_lib {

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

std::vector<std::string> holding_dirs(const std::vector<zelto_scan::volumes::Volume>& volumes,
                                      const std::optional<std::string>& home) {
  const std::vector<std::string> names = hold_names();
  std::vector<std::string> out;
  for (const auto& volume : volumes) {
    for (const auto& name : names) {
      std::string candidate = dup::join_on_volume(volume.mount, name, home);
      const bool known = std::any_of(out.begin(), out.end(), [&](const std::string& p) {
        return zelto_base::path_parts::same(p, candidate);
      });
      if (!known) out.push_back(std::move(candidate));
    }
  }
  return out;
}

std::vector<std::string> holding_dirs() {
  std::optional<std::string> home;
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') home = h;
  return holding_dirs(zelto_scan::volumes::mounted(), home);
}

}  // namespace zelto_desktop_lib
