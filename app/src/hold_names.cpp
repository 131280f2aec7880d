#include "zelto_desktop_lib/hold_names.hpp"

#include <zelto_i18n/i18n.hpp>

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

}  // namespace zelto_desktop_lib
