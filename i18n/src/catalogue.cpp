/*
 * Hands out the FTL text embedded for a locale and lists the message ids of such a text by
 * scanning its lines, without the parser.
 */
#include "zelto_i18n/catalogue.hpp"

namespace zelto_i18n {
namespace detail {
std::string_view embedded_catalogue(int index);  // generated at build time
}

std::string_view catalogue_file(Locale locale) {
  return detail::embedded_catalogue(locale.index());
}

std::vector<std::string> message_ids(std::string_view text) {
  std::vector<std::string> ids;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const char c = line.front();
    // An id starts in the first column, so this passes over comments, indented continuation lines,
    // attributes and variants.
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) continue;
    // "tray-quit = Quit" yields "tray-quit"; a line with no " =" yields nothing.
    const auto eq = line.find(" =");
    if (eq == std::string_view::npos) continue;
    std::string_view id = line.substr(0, eq);
    while (!id.empty() && (id.back() == ' ' || id.back() == '\t')) id.remove_suffix(1);
    ids.emplace_back(id);
  }
  return ids;
}

}  // namespace zelto_i18n
