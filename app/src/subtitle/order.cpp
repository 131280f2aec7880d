/*
 * Ranks subtitle candidates against the wanted language and sorts them by that rank, then by the
 * sdh flag, depth and name.
 */
#include "zelto_desktop_lib/subtitle/order.hpp"

#include "zelto_desktop_lib/browse/order.hpp"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>

namespace zelto_desktop_lib::subtitle {

// "pt-BR" and "pt_BR" both become "pt"; text without a separator is kept whole.
std::string wanted_language(std::string_view lang) {
  return browse::lower_name(lang.substr(0, lang.find_first_of("_-")));
}

// Lower is better. If "de" is wanted, German gets 0, an exact name without a language 1, English
// 2, another unknown 3 and French 4; forced ones get 5 whatever their language.
std::int32_t rank(const Found& found, std::string_view wanted) {
  if (found.tags.forced) return 5;
  if (const auto& lang = found.subtitle.lang) {
    if (*lang == wanted) return 0;
    return *lang == "en" ? 2 : 4;
  }
  return found.exact ? 1 : 3;
}

void sort_candidates(std::vector<Found>& found, std::string_view wanted) {
  if (found.size() < 2) return;
  using Key = std::tuple<std::int32_t, bool, std::uint8_t, std::string, std::size_t>;
  std::vector<Key> keys;
  keys.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto& f = found[i];
    keys.emplace_back(rank(f, wanted), f.tags.sdh, f.depth, browse::lower_name(f.subtitle.name), i);
  }
  // The position makes every key distinct, so any sort gives the one order.
  std::sort(keys.begin(), keys.end());
  std::vector<Found> sorted;
  sorted.reserve(found.size());
  for (const auto& k : keys) sorted.push_back(std::move(found[std::get<4>(k)]));
  found = std::move(sorted);
}

}  // namespace zelto_desktop_lib::subtitle
