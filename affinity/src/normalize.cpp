/*
 * Turns the RawMap read from a file into the CategoryMap that scoring uses. Names are lower-cased,
 * kind and companion names are resolved to values, and numbers are brought into the ranges that
 * later divisions and blends rely on. An unknown kind, an unknown companion or a bad size curve
 * ends the work with a MapError that carries the file name.
 */
#include "zelto_affinity/map.hpp"

#include "zelto_affinity/text.hpp"

#include <algorithm>

namespace zelto_affinity::map {

namespace {

template <class T>
std::unexpected<MapError> error(T variant) {
  return std::unexpected(MapError{std::move(variant)});
}

}  // namespace

std::expected<CategoryMap, MapError> normalize(std::string_view file, RawMap raw) {
  CategoryMap m;

  // Folder-name tokens, then the aliases that are not tokens already.
  for (auto& [key, w] : raw.dir) m.dir.emplace_back(text::lower(key), w);
  for (auto& [lang, names] : raw.aliases) {
    for (auto& name : names) {
      std::string token = text::lower(name);
      // Explicit tokens come first, so an alias equal to one keeps that token's weight; the same
      // check drops repeated aliases.
      bool known = std::any_of(m.dir.begin(), m.dir.end(),
                               [&](const auto& entry) { return entry.first == token; });
      if (!known) m.dir.emplace_back(std::move(token), 1.0f);
    }
  }

  for (auto& [key, w] : raw.kind) {
    auto k = zelto_scan::kind::from_name(key);
    if (!k) return error(MapError::UnknownKind{std::string(file), key});
    m.kind_weights[zelto_scan::kind::number(*k)] = w;
  }

  if (raw.size) {
    SizeCurve curve;
    for (auto& name : raw.size->kinds) {
      auto k = zelto_scan::kind::from_name(name);
      if (!k) return error(MapError::UnknownKind{std::string(file), name});
      curve.kinds.push_back(*k);
    }
    const auto& points = raw.size->points;
    bool rising = true;
    for (std::size_t i = 1; i < points.size(); ++i) {
      // Equal x values also count as not rising; points at 1, 3, 3 are refused because
      // interpolation needs a gap between neighbours.
      if (!(points[i].first > points[i - 1].first)) rising = false;
    }
    if (curve.kinds.empty() || points.empty() || !rising) {
      return error(MapError::BadSize{std::string(file)});
    }
    curve.points = points;
    m.size = std::move(curve);
  }

  for (auto& text : raw.companions) {
    if (text == "*") {
      // "*" expands to the whole category list at this position.
      m.companions.insert(m.companions.end(), category::kAll.begin(), category::kAll.end());
    } else if (auto c = category::from_id(text)) {
      m.companions.push_back(*c);
    } else {
      return error(MapError::UnknownCompanion{std::string(file), text});
    }
  }

  m.category = raw.category;
  m.relocate_hint = raw.relocate_hint;
  m.bytes_share = std::clamp(raw.bytes_share, 0.0f, 1.0f);
  // Scoring divides by min_files, so zero becomes one.
  m.min_files = raw.min_files == 0 ? 1 : raw.min_files;
  m.gate_inner = raw.gate_inner;
  m.anchor_at = raw.anchor_at;

  // Patterns without a valid anchor are skipped, not refused.
  for (auto& text : raw.no_anchor) {
    if (auto p = PathPattern::parse(text)) m.no_anchor.push_back(std::move(*p));
  }
  for (auto& text : raw.paths) {
    if (auto p = PathPattern::parse(text)) m.paths.push_back(std::move(*p));
  }

  for (auto& s : raw.suppress) m.suppress.push_back(text::lower(s));
  for (auto& inner : raw.inner) m.inner.emplace_back(text::lower(inner.glob), inner.w);
  return m;
}

}  // namespace zelto_affinity::map
