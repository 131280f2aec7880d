// The user's clue rules as edits of the category maps.
#include "zelto_affinity/map.hpp"
#include "zelto_affinity/text.hpp"
#include "zelto_affinity/token.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace zelto_affinity::map {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// "*.psd .ai": extensions say nothing about what a folder is for by themselves.
bool extensions_only(std::string_view t) {
  std::size_t i = 0;
  bool any = false;
  while (i < t.size()) {
    while (i < t.size() && is_blank(t[i])) ++i;
    if (i == t.size()) break;
    if (t[i] != '.') return false;
    any = true;
    while (i < t.size() && !is_blank(t[i])) ++i;
  }
  return any;
}

template <class Vec, class Pred>
bool erase_if_any(Vec& v, Pred pred) {
  return std::erase_if(v, pred) > 0;
}

}  // namespace

// Clues are applied in order, and each sees the maps as earlier ones left them. A clue first
// removes what the maps say about its token, then gives the token to the chosen category; without
// a category only the removal happens. The forms handled here are those that Classifier::judge
// puts in the second string of its evidence, such as "@kind" or "name/".
AffinityMap AffinityMap::with_overrides(
    AffinityMap maps, std::span<const std::pair<std::string, std::optional<Category>>> clues) {
  for (const auto& [token, category] : clues) {
    const std::string t = text::lower(text::trim(token));
    if (t.empty()) continue;
    CategoryMap* target = nullptr;
    if (category) {
      for (auto& m : maps.maps) {
        if (m.category == *category) target = &m;
      }
    }

    if (t.front() == '@') {
      // An "@" word that names no kind falls through and is treated like other text.
      if (const auto kind = zelto_scan::kind::from_name(std::string_view(t).substr(1))) {
        const auto k = zelto_scan::kind::number(*kind);
        // Clearing the kind everywhere first leaves the target as the single map that still weighs
        // it.
        for (auto& m : maps.maps) m.kind_weights[k] = 0;
        if (target != nullptr) target->kind_weights[k] = 1.0f;
        continue;
      }
    }

    if (extensions_only(t)) continue;

    bool system_path = false;
    for (const auto& m : maps.maps) {
      for (const auto& p : m.paths) system_path = system_path || p.text == t;
    }
    if (system_path) {
      for (auto& m : maps.maps)
        std::erase_if(m.paths, [&](const PathPattern& p) { return p.text == t; });
      continue;
    }

    if (t.back() == '/') {
      // For "games/" the dir tokens are tested against "games", so a token found inside the name
      // goes too, not just an equal one.
      const std::string s = t.substr(0, t.size() - 1);
      for (auto& m : maps.maps) {
        std::erase_if(m.dir, [&](const auto& entry) { return token::name_has(s, entry.first); });
      }
      if (target != nullptr && !s.empty()) target->user_names.push_back(s);
      continue;
    }

    bool inner_removed = false;
    for (auto& m : maps.maps) {
      std::erase_if(m.dir, [&](const auto& entry) { return entry.first == t; });
      // The erase stands left of "||" so that it runs for every map, even after an earlier one has
      // matched.
      inner_removed =
          erase_if_any(m.inner,
                       [&](const auto& entry) { return token::glob_match(entry.first, t); }) ||
          inner_removed;
    }
    if (target != nullptr) {
      // A clue that hit an inner glob describes an item name, so it becomes a glob; others become
      // folder names.
      if (inner_removed) {
        target->user_globs.push_back(t);
      } else {
        target->user_names.push_back(t);
      }
    }
  }
  return maps;
}

}  // namespace zelto_affinity::map
