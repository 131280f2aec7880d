/*
 * Judges which category a folder belongs to and how certain that is. The constructor compiles the
 * names and globs of the maps once; judge then collects points from file composition, names, item
 * signatures and user clues, and combines them into shares that add up with an unassigned part.
 * Composition comes first because it gates the name points. Children enter as summaries with a
 * category, file count and bytes, from which judge also decides which of them join the folder.
 * Every sort is stable, and ties between categories go to the higher id, so equal input gives
 * equal output.
 */
#include "zelto_affinity/score.hpp"

#include "zelto_affinity/text.hpp"

#include <zelto_base/text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace zelto_affinity::score {

namespace {

using map::CategoryMap;
using zelto_scan::kind::number;

constexpr std::size_t kCount = category::kCount;
using Scores = std::array<float, kCount>;

// Further fixed values of the judge (the child count limit is a Classifier field).
constexpr float kSizeShareLeast = 0.25f;
// A kind has to contribute at least 0.05 to appear as composition evidence; smaller ones still
// count in the score.
constexpr float kPairLeast = 0.05f;
// Limits the signature lines shown per map, not the signatures counted.
constexpr int kSignatureEvidence = 3;
// These three limits work together in step 18 to call a folder mixed from its composition alone.
constexpr float kMixedBest = 0.45f;
constexpr float kMixedSecond = 0.25f;
constexpr float kMixedGap = 0.2f;
constexpr float kMiB = 1048576.0f;
constexpr float kEpsilon = 1.1920929e-7f;

struct Totals {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t s = a + b;
  // Unsigned addition wraps, and a wrapped sum is smaller than its operands: UINT64_MAX + 1 gives
  // 0, which is returned as UINT64_MAX.
  return s < a ? UINT64_MAX : s;
}

Totals totals(std::span<const KindStat> mix) {
  Totals t;
  for (const auto& s : mix) {
    // Files of kind info are left out here and in the loops over a mix, so they affect neither a
    // share nor its denominator.
    if (s.kind == Kind::info) continue;
    t.files = sat_add(t.files, s.files);
    t.bytes = sat_add(t.bytes, s.bytes);
  }
  return t;
}

bool has_companion(const CategoryMap* m, std::uint8_t c) {
  // Callers pass the result of map_.find directly, so a category without a map simply has no
  // companions.
  if (m == nullptr) return false;
  for (auto comp : m->companions) {
    if (category::byte(comp) == c) return true;
  }
  return false;
}

// The curve's bonus at average size `a`: flat outside its points, linear between them.
float curve_at(const map::SizeCurve& curve, float a) {
  const auto& pts = curve.points;
  // Needs at least one point, which normalize guarantees. With points (1, 0) and (3, 0.5), size 2
  // gives t = 0.5 and a bonus of 0.25; sizes below 1 give 0 and sizes above 3 give 0.5.
  if (a <= pts.front().first) return pts.front().second;
  for (std::size_t j = 1; j < pts.size(); ++j) {
    if (a <= pts[j].first) {
      const auto& [x0, y0] = pts[j - 1];
      const auto& [x1, y1] = pts[j];
      float t = (a - x0) / std::max(x1 - x0, kEpsilon);
      return y0 + t * (y1 - y0);
    }
  }
  return pts.back().second;
}

using zelto_base::text::ascii_iequal;

// One voter in the mode decision: the folder's own files together, or one child. kNone means that
// its category is undecided, and minor that it is too small to oppose the others.
struct Part {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint8_t category = category::kNone;
  bool minor = false;
};

// Mode 0 is undecided, 1 means that all parts fit one category, 2 that one category leads among
// tolerated others, and 3 is mixed. Only modes 1 and 2 carry a category.
struct Mode {
  int mode = 0;
  std::uint8_t category = category::kNone;
};

}  // namespace

// Every list in Prepared keeps the order and length of its source list, and prepared_ follows
// map_.maps. judge finds an index in one and reads the text or weight from the other, so entries
// must not be skipped or reordered.
Classifier::Classifier(map::AffinityMap maps) : map_(std::move(maps)) {
  for (const auto& m : map_.maps) {
    Prepared p;
    for (const auto& [glob, w] : m.inner) p.inner.emplace_back(token::Glob(glob), w);
    for (const auto& [key, w] : m.dir) p.dir.emplace_back(token::Token(key), w);
    for (const auto& name : m.user_names) p.user_names.emplace_back(name);
    for (const auto& glob : m.user_globs) p.user_globs.emplace_back(glob);
    for (const auto& entry : m.suppress) {
      // An entry without wildcards is stored as nullopt, which tells step 16 to compare it as
      // plain text.
      bool wild = entry.find_first_of("*?") != std::string::npos;
      p.suppress.push_back(wild ? std::optional<token::Glob>(token::Glob(entry)) : std::nullopt);
    }
    prepared_.push_back(std::move(p));
  }
}

// Scores how well a mix of files fits each map. Suppose a kind of weight 1.0 has 8 of 10 files and
// 90% of the bytes, with bytes_share 0.5: its share is 0.85. If min_files is 20, damping is 8/20,
// so the score becomes 0.34.
Scores Classifier::composition(std::span<const CategoryMap> maps, std::span<const KindStat> mix,
                               std::vector<CompositionPair>* pairs) {
  Scores score{};
  Totals all = totals(mix);
  // No counted files means all scores stay zero, and the divisions below are not reached.
  if (all.files == 0 || maps.empty()) return score;
  auto files_total = static_cast<double>(all.files);
  auto bytes_total = static_cast<double>(all.bytes);
  std::vector<std::pair<Kind, float>> parts;
  for (const auto& m : maps) {
    parts.clear();
    float sum = 0;
    std::uint64_t weighty = 0;
    for (const auto& s : mix) {
      if (s.kind == Kind::info) continue;
      float w = m.kind_weights[number(s.kind)];
      if (!(w > 0)) continue;
      auto file_ratio = static_cast<float>(static_cast<double>(s.files) / files_total);
      // Empty files have no bytes to share out, so the byte part is zero instead of 0/0.
      auto byte_ratio =
          all.bytes == 0 ? 0.0f : static_cast<float>(static_cast<double>(s.bytes) / bytes_total);
      float share = (1 - m.bytes_share) * file_ratio + m.bytes_share * byte_ratio;
      float c = w * share;
      // Only kinds that speak clearly for the map count towards min_files; many weakly weighted
      // files do not lift the damping.
      if (w >= 0.5f) weighty = sat_add(weighty, s.files);
      sum += c;
      parts.push_back({s.kind, c});
    }
    float damping = std::min(static_cast<float>(weighty) / static_cast<float>(m.min_files), 1.0f);
    score[category::index(m.category)] = sum * damping;
    if (pairs != nullptr) {
      sort_kind_scores(parts);
      // At most the two strongest kinds per map are reported, with damping applied so that they
      // agree with the score.
      for (std::size_t i = 0; i < parts.size() && i < 2; ++i) {
        float v = parts[i].second * damping;
        if (v >= kPairLeast) pairs->push_back({m.category, parts[i].first, v});
      }
    }
  }
  return score;
}

// Works through numbered steps that build on each other: the early ones fill arrays indexed by
// category, steps 9 to 13 settle the anchor and the mode, and step 15 joins them. Evidence is
// recorded along the way and changes no score itself. The path must describe the same folder as
// the input.
Judgement Classifier::judge(const FolderInput& in, const map::PathSegs& path) const {
  const auto& maps = map_.maps;
  std::vector<Evidence> ev;
  Scores bonus{}, size{}, names{}, subnames{}, signature{}, raw_signature{};
  bool system_matched = false;

  // 1. System paths.
  for (const auto& m : maps) {
    auto c = category::byte(m.category);
    for (const auto& p : m.paths) {
      // A prefix match covers the system folder and everything below it. Each matching pattern
      // adds its points.
      if (!p.matches_prefix(path)) continue;
      bonus[c] += t_.system_points;
      ev.push_back({p.text, p.text, t_.system_points, evidence_kind::system_path, c});
      system_matched = true;
    }
  }

  // 2. Composition of the whole subtree.
  std::vector<CompositionPair> pairs;
  Scores comp = composition(maps, in.subtree_mix, &pairs);
  for (const auto& p : pairs) {
    auto kind_name = zelto_scan::kind::name(p.kind);
    ev.push_back({fmt::format("{} {:.0f}%", kind_name, p.value * 100.0f),
                  fmt::format("@{}", kind_name), p.value, evidence_kind::composition,
                  category::byte(p.category)});
  }

  // 3. Totals.
  Totals all = totals(in.subtree_mix);
  auto files_f = static_cast<float>(all.files);
  auto bytes_f = static_cast<float>(all.bytes);

  // 4. Average-size bonus.
  for (const auto& m : maps) {
    if (!m.size) continue;
    auto c = category::byte(m.category);
    std::uint64_t n = 0;
    std::uint64_t b = 0;
    for (const auto& s : in.subtree_mix) {
      if (s.kind == Kind::info) continue;
      if (std::find(m.size->kinds.begin(), m.size->kinds.end(), s.kind) == m.size->kinds.end()) {
        continue;
      }
      n = sat_add(n, s.files);
      b = sat_add(b, s.bytes);
    }
    // None of the curve's kinds are present, so there is no average to take.
    if (n == 0) continue;
    float file_part = files_f > 0 ? static_cast<float>(n) / files_f : 0.0f;
    float byte_part = bytes_f > 0 ? static_cast<float>(b) / bytes_f : 0.0f;
    float share = (1 - m.bytes_share) * file_part + m.bytes_share * byte_part;
    if (share < kSizeShareLeast) continue;
    // Bytes per file in MiB: 50 MiB in 10 files gives 5.0, the x value looked up on the curve.
    auto avg = static_cast<float>(static_cast<double>(b) / static_cast<double>(n) / kMiB);
    float bonus_here = curve_at(*m.size, avg);
    // The bonus may be negative; step 15 keeps the sum with the composition from falling below
    // zero.
    size[c] = bonus_here;
    if (bonus_here != 0) {
      ev.push_back(
          {fmt::format("평균 {:.1f} MB", avg), "", bonus_here, evidence_kind::average_size, c});
    }
  }

  // Name points count only as far as the contents support them. If gate_full were 0.5, a
  // composition of 0.25 would halve them, and a composition of zero removes them.
  auto gate = [&](std::uint8_t c) { return std::min(comp[c] / t_.gate_full, 1.0f); };

  // The best folder-name token of a map in a name: largest weight, a later entry on ties.
  auto best_dir = [](const Prepared& p, const token::Name& name) -> std::optional<std::size_t> {
    std::optional<std::size_t> best;
    for (std::size_t k = 0; k < p.dir.size(); ++k) {
      // The weight is checked before the name match to skip needless work. Equal weights pass,
      // which is what lets the later entry win.
      if (best && p.dir[k].second < p.dir[*best].second) continue;
      if (p.dir[k].first.in(name)) best = k;
    }
    return best;
  };

  // 5. Own and ancestor folder names.
  std::size_t seg_count = std::min<std::size_t>(path.segs.size(), t_.name_decay.size());
  // s = 0 is the folder itself, 1 its parent and so on; the length of name_decay sets how far up
  // names count.
  for (std::size_t s = 0; s < seg_count; ++s) {
    const std::string& seg = path.segs[path.segs.size() - 1 - s];
    token::Name seg_name(seg);
    float decay = t_.name_decay[s];
    for (std::size_t mi = 0; mi < maps.size(); ++mi) {
      auto c = category::byte(maps[mi].category);
      float g = gate(c);
      if (!(g > 0)) continue;
      auto best = best_dir(prepared_[mi], seg_name);
      if (!best) continue;
      const auto& [key, w] = maps[mi].dir[*best];
      float points = g * w * t_.name_factor * decay;
      names[c] += points;
      ev.push_back(
          {fmt::format("“{}” ∋ {}", seg, key), key, points, evidence_kind::folder_name, c});
    }
  }

  // Every item name is lower-cased once.
  std::vector<token::Name> item_names;
  // Both lists have one entry per item, files included, so that index i means the same item in all
  // three.
  std::vector<std::u32string> item_chars;
  item_names.reserve(in.items.size());
  item_chars.reserve(in.items.size());
  for (const auto& item : in.items) {
    item_names.emplace_back(item.name);
    item_chars.push_back(text::chars(item_names.back().lower));
  }

  // 6. Sub-folder names.
  for (std::size_t i = 0; i < in.items.size(); ++i) {
    if (!in.items[i].is_folder) continue;
    for (std::size_t mi = 0; mi < maps.size(); ++mi) {
      auto c = category::byte(maps[mi].category);
      float g = gate(c);
      // Once the cap is reached, further sub-folders add neither points nor evidence. The last one
      // added may overshoot, which the min in step 15 trims.
      if (!(g > 0) || !(subnames[c] < t_.subname_cap)) continue;
      auto best = best_dir(prepared_[mi], item_names[i]);
      if (!best) continue;
      float points = maps[mi].dir[*best].second * t_.subname_factor * g;
      subnames[c] += points;
      ev.push_back({in.items[i].name + "/", item_names[i].lower + "/", points,
                    evidence_kind::subfolder_name, c});
    }
  }

  // 7. Signatures: item names that match a map's inner globs.
  for (std::size_t mi = 0; mi < maps.size(); ++mi) {
    auto c = category::byte(maps[mi].category);
    const auto& globs = prepared_[mi].inner;
    if (globs.empty()) continue;
    float sum = 0;
    int shown = 0;
    // The loop ends at the cap, so items after that are not examined for this map.
    for (std::size_t i = 0; i < in.items.size() && sum < t_.signature_cap; ++i) {
      std::optional<float> best;
      for (const auto& [glob, w] : globs) {
        // An item counts once, with its heaviest matching glob, however many globs it fits.
        if (best && w <= *best) continue;
        if (glob.matches(item_chars[i])) best = w;
      }
      if (!best || !(*best > 0)) continue;
      float points = *best * t_.signature_factor;
      if (shown < kSignatureEvidence) {
        ev.push_back({in.items[i].name, item_names[i].lower, points, evidence_kind::signature, c});
        ++shown;
      }
      sum += points;
    }
    // The ungated value is kept because anchoring in step 9 judges the signature alone; only the
    // score uses the gated one.
    raw_signature[c] = std::min(sum, t_.signature_cap);
    signature[c] = maps[mi].gate_inner ? raw_signature[c] * gate(c) : raw_signature[c];
  }

  // 8. The user's names and globs.
  std::vector<token::Name> near_store;  // own name, parent, grandparent
  near_store.reserve(3);
  for (std::size_t s = 0; s < 3 && s < path.segs.size(); ++s) {
    near_store.emplace_back(path.segs[path.segs.size() - 1 - s]);
  }
  for (std::size_t mi = 0; mi < maps.size(); ++mi) {
    const auto& p = prepared_[mi];
    auto c = category::byte(maps[mi].category);
    // A map gets user_points at most once: the first matching name wins, and globs are tried only
    // if no name matched.
    std::optional<std::string> found;
    for (std::size_t k = 0; k < p.user_names.size() && !found; ++k) {
      const auto& tok = p.user_names[k];
      bool hit = std::any_of(near_store.begin(), near_store.end(),
                             [&](const token::Name& n) { return tok.in(n); });
      for (std::size_t i = 0; !hit && i < in.items.size(); ++i) {
        // Plain files do not count for user names, but the globs below test every item.
        hit = in.items[i].is_folder && tok.in(item_names[i]);
      }
      if (hit) found = maps[mi].user_names[k];
    }
    for (std::size_t k = 0; k < p.user_globs.size() && !found; ++k) {
      for (const auto& chars : item_chars) {
        if (p.user_globs[k].matches(chars)) {
          found = maps[mi].user_globs[k];
          break;
        }
      }
    }
    if (!found) continue;
    bonus[c] += t_.user_points;
    ev.push_back({*found, *found, t_.user_points, evidence_kind::user_clue, c});
  }

  // 9. Anchor: a strong signature outside the places that may never anchor.
  std::optional<std::uint8_t> anchor;
  for (const auto& m : maps) {
    auto c = category::byte(m.category);
    if (!m.anchor_at || !(raw_signature[c] >= *m.anchor_at)) continue;
    // Matching is exact, so only the listed place is refused; a folder inside it can still anchor.
    bool refused = std::any_of(m.no_anchor.begin(), m.no_anchor.end(),
                               [&](const map::PathPattern& p) { return p.matches_exact(path); });
    if (refused) continue;
    if (!anchor || raw_signature[c] >= raw_signature[*anchor]) anchor = c;
  }

  // 10. Category of the folder's own files.
  Totals own = totals(in.own_mix);
  std::optional<std::uint8_t> own_category;
  if (own.files > 0) {
    Scores own_comp = composition(maps, in.own_mix, nullptr);
    std::uint8_t best = 0;
    for (std::uint8_t c = 1; c < kCount; ++c) {
      if (own_comp[c] >= own_comp[best]) best = c;
    }
    // Below own_least the own files stay undecided; in step 12 they become a part with kNone.
    if (own_comp[best] >= t_.own_least) own_category = best;
  }

  // 11. Minor parts.
  auto small_share = [&](std::uint64_t files, std::uint64_t bytes) {
    // Strict comparisons matter here: in a subtree of zero bytes, 0 < 0 is false and nothing is
    // small. Few bytes are not enough either, since the file count must also be low, in absolute
    // or relative terms.
    return static_cast<float>(bytes) < t_.minor_bytes * bytes_f &&
           (files < child_limit_ || static_cast<float>(files) < t_.minor_files * files_f);
  };
  bool own_minor = small_share(own.files, own.bytes);
  std::vector<bool> child_minor;
  child_minor.reserve(in.children.size());
  for (const auto& ch : in.children) {
    // Second way to be minor: the own files have a category and at least as many bytes as the
    // child, which has fewer than three times the limit in files.
    bool minor = small_share(ch.files, ch.bytes) ||
                 (own_category && own.bytes >= ch.bytes && ch.files < 3 * child_limit_);
    child_minor.push_back(minor);
  }

  // 12. Parts: the own files, then each child with files.
  std::vector<Part> parts;
  bool own_part = own.files > 0;
  if (own_part) {
    parts.push_back({own.files, own.bytes, own_category.value_or(category::kNone), own_minor});
  }
  for (std::size_t k = 0; k < in.children.size(); ++k) {
    const auto& ch = in.children[k];
    // Empty children cast no vote, but child_minor still has an entry for them, so k stays
    // aligned.
    if (ch.files > 0) parts.push_back({ch.files, ch.bytes, ch.category, child_minor[k]});
  }

  // 13. Mode.
  Mode mode;
  if (parts.size() == 1) {
    // A folder that only wraps one decided child takes over its category. Own files alone leave
    // mode 0, as the composition already describes them.
    if (!own_part && parts[0].category != category::kNone) mode = {1, parts[0].category};
  } else if (parts.size() >= 2) {
    std::vector<std::uint8_t> cats;
    for (const auto& p : parts) {
      if (p.category != category::kNone) cats.push_back(p.category);
    }
    // unique removes only neighbouring duplicates, so the sort has to come first.
    category::sort_categories(cats);
    cats.erase(std::unique(cats.begin(), cats.end()), cats.end());
    // If no part has a category, mode 0 remains.
    if (!cats.empty()) {
      std::vector<std::uint8_t> fitting;
      for (auto c : cats) {
        const CategoryMap* m = map_.find(static_cast<Category>(c));
        // A category fits when each other part is minor and either undecided or one of its
        // companions. One large undecided part is therefore enough to stop every category from
        // fitting.
        bool fits = std::all_of(parts.begin(), parts.end(), [&](const Part& p) {
          return p.category == c ||
                 (p.minor && (p.category == category::kNone || has_companion(m, p.category)));
        });
        if (fits) fitting.push_back(c);
      }
      if (fitting.size() == 1) {
        mode = {1, fitting[0]};
      } else if (fitting.size() > 1) {
        std::uint8_t best = fitting[0];
        std::size_t best_count = 0;
        std::uint64_t best_bytes = 0;
        bool first = true;
        for (auto c : fitting) {
          std::size_t count = 0;
          std::uint64_t bytes = 0;
          for (const auto& p : parts) {
            if (p.category != c) continue;
            ++count;
            bytes = sat_add(bytes, p.bytes);
          }
          // Ascending ids, so ">=" on the final tie lets the higher id win.
          if (first || count > best_count || (count == best_count && bytes >= best_bytes)) {
            best = c;
            best_count = count;
            best_bytes = bytes;
            first = false;
          }
        }
        // Undecided and companion parts count in the denominator. If fit_share were 0.5, 2 of 5
        // parts would miss the needed 2.5 and the folder would be mixed.
        bool enough =
            static_cast<float>(best_count) >= t_.fit_share * static_cast<float>(parts.size());
        mode = enough ? Mode{1, best} : Mode{3, category::kNone};
      } else {
        std::vector<std::uint8_t> majors;
        for (auto c : cats) {
          bool major = std::any_of(parts.begin(), parts.end(),
                                   [&](const Part& p) { return p.category == c && !p.minor; });
          if (major) majors.push_back(c);
        }
        mode = {3, category::kNone};
        // Mixed stands unless exactly one category has a part that is not minor.
        if (majors.size() == 1) {
          std::uint8_t major = majors[0];
          const CategoryMap* m = map_.find(static_cast<Category>(major));
          // Looser than the fit test above: undecided parts are accepted even when they are not
          // minor, and the result is the weaker mode 2.
          bool tolerated = std::all_of(parts.begin(), parts.end(), [&](const Part& p) {
            return p.category == category::kNone || p.category == major ||
                   (p.minor && has_companion(m, p.category));
          });
          if (tolerated) mode = {2, major};
        }
      }
    }
  }
  // Saved before the anchor overrides it, because step 19 must join children by what the parts
  // say, not by a signature.
  Mode parts_mode = mode;
  if (anchor) mode = {1, *anchor};

  // 14. Children evidence.
  if (!in.children.empty() && (mode.mode == 1 || mode.mode == 2)) {
    // The points shown are the multiplier that step 15 applies, not an amount added to the score.
    float points = mode.mode == 1 ? t_.mode1_own : t_.mode2_own;
    ev.push_back({fmt::format("하위 {}개", in.children.size()), "", points, evidence_kind::children,
                  mode.category});
  }

  // 15. Scores.
  Scores score{};
  for (std::uint8_t c = 0; c < kCount; ++c) {
    // Mode 0 keeps this neutral factor. The factor scales only composition plus size; names,
    // signatures and bonuses are added unscaled.
    float mult = 1.0f;
    if (mode.mode == 1) mult = c == mode.category ? t_.mode1_own : t_.other_mult;
    if (mode.mode == 2) mult = c == mode.category ? t_.mode2_own : t_.other_mult;
    if (mode.mode == 3) mult = t_.mode3_mult;
    // Clamping before adding keeps a negative size bonus from eating into points earned by names
    // or signatures.
    score[c] = mult * std::max(comp[c] + size[c], 0.0f) + std::min(names[c], t_.name_cap) +
               std::min(subnames[c], t_.subname_cap) + signature[c] + bonus[c];
  }

  // 16. Suppress: items that speak against a category.
  for (std::size_t mi = 0; mi < maps.size(); ++mi) {
    const auto& m = maps[mi];
    auto c = category::byte(m.category);
    if (!(score[c] > 0)) continue;
    for (std::size_t k = 0; k < m.suppress.size(); ++k) {
      const std::string& entry = m.suppress[k];
      const auto& glob = prepared_[mi].suppress[k];
      bool hit = false;
      if (glob) {
        for (const auto& chars : item_chars) {
          if (glob->matches(chars)) {
            hit = true;
            break;
          }
        }
      } else {
        // Item names still have their original case, hence the case-insensitive compare. Path
        // segments and entries are both lower-cased already, so plain equality is enough there.
        hit = std::any_of(in.items.begin(), in.items.end(),
                          [&](const Item& item) { return ascii_iequal(item.name, entry); }) ||
              std::find(path.segs.begin(), path.segs.end(), entry) != path.segs.end();
      }
      if (!hit) continue;
      // With a score of 2.0 and suppress_keep 0.25 the penalty is -1.5, leaving 0.5.
      float penalty = -(1 - t_.suppress_keep) * score[c];
      score[c] += penalty;
      ev.push_back({entry + " 있음", entry, penalty, evidence_kind::suppress, c});
      // One hit is enough; further entries do not reduce the same map's score again.
      break;
    }
  }

  // 17. Shares.
  Judgement out;
  Verdict& v = out.verdict;
  // The base is part of the total, so weak scores leave much unassigned. With base 1 and scores
  // 1.5 and 0.5 the shares are 0.5 and 0.17, with 0.33 unassigned.
  float total = t_.unassigned_base;
  for (float s : score) total += std::max(s, 0.0f);
  for (std::size_t c = 0; c < kCount; ++c) v.scores[c] = std::max(score[c], 0.0f) / total;
  v.unassigned = t_.unassigned_base / total;
  std::uint8_t winner = 0;
  for (std::uint8_t c = 1; c < kCount; ++c) {
    // Ties go to the higher id. If all scores are zero, the last category is named with confidence
    // 0.
    if (v.scores[c] >= v.scores[winner]) winner = c;
  }
  v.category = winner;
  v.confidence = v.scores[winner];

  // 18. Level and anchoring.
  if (system_matched) {
    v.level = level::sure;
    v.anchored = true;
  } else if (mode.mode == 3) {
    v.level = level::mixed;
  } else {
    if (v.confidence >= t_.sure_least) {
      v.level = level::sure;
    } else {
      Scores sorted = comp;
      std::sort(sorted.begin(), sorted.end(), std::greater<>());
      // Applies only when the parts gave no mode. Compositions of 0.40 and 0.30 count as mixed,
      // while 0.40 and 0.10 do not.
      bool mixed = mode.mode == 0 && sorted[0] < kMixedBest && sorted[1] >= kMixedSecond &&
                   sorted[0] - sorted[1] < kMixedGap;
      if (mixed) {
        v.level = level::mixed;
      } else {
        v.level = v.confidence >= t_.probable_least ? level::probable : level::weak;
      }
    }
    // The comparison relies on the numeric order of the level constants. An anchor also forces
    // mode 1, so the mixed branch above cannot hold one.
    v.anchored = anchor && *anchor == winner && v.level <= level::probable;
  }

  // 19. Which children join this folder.
  out.child_flags.reserve(in.children.size());
  const CategoryMap* mode_map = parts_mode.mode == 1 || parts_mode.mode == 2
                                    ? map_.find(static_cast<Category>(parts_mode.category))
                                    : nullptr;
  for (std::size_t k = 0; k < in.children.size(); ++k) {
    const auto& ch = in.children[k];
    bool flag = ch.files == 0;
    // Only minor children can join besides empty ones; a large child stays separate even when it
    // shares the category.
    if (!flag && (parts_mode.mode == 1 || parts_mode.mode == 2) && child_minor[k]) {
      flag = ch.category == category::kNone || ch.category == parts_mode.category ||
             has_companion(mode_map, ch.category);
    }
    out.child_flags.push_back(flag);
  }

  // 20. Strongest reasons first; equal ones keep the order they were made in.
  sort_evidence(ev);
  v.evidence = std::move(ev);
  return out;
}

namespace {

// Unsigned keys whose order is the IEEE-754 total order of the floats.
std::uint32_t total_order_key(float f) {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  // Positive values get the top bit and land above all negatives, whose bits are inverted so that
  // larger magnitudes sort lower: 1.0 gives 0xBF800000 and -1.0 gives 0x407FFFFF.
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}
std::uint32_t magnitude_key(float f) {
  // Clearing the sign bit ranks a penalty of -1.5 above a gain of 1.0.
  return std::bit_cast<std::uint32_t>(f) & 0x7FFFFFFFu;
}

}  // namespace

void sort_evidence(std::vector<Evidence>& evidence) {
  std::stable_sort(evidence.begin(), evidence.end(), [](const Evidence& a, const Evidence& b) {
    return magnitude_key(a.points) > magnitude_key(b.points);
  });
}

void sort_kind_scores(std::vector<std::pair<Kind, float>>& scores) {
  // Comparing integer keys gives the strict ordering stable_sort requires even for nan, which
  // plain float comparison would not.
  std::stable_sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) {
    return total_order_key(a.second) > total_order_key(b.second);
  });
}

}  // namespace zelto_affinity::score
