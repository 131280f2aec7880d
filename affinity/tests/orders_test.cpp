/*
 * Pins the orders that the sort functions give to evidence, kind scores, categories and maps. Each
 * test sorts a mixed or reversed list in place and checks the resulting sequence. Ties, signed
 * zeros and NaN are included, so a change in how equal values are handled shows up as a different
 * order.
 */
#include "zelto_affinity/category.hpp"
#include "zelto_affinity/map.hpp"
#include "zelto_affinity/score.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelto_affinity {
namespace {

using zelto_scan::kind::Kind;

std::vector<std::string> labels(const std::vector<score::Evidence>& ev) {
  std::vector<std::string> out;
  for (const auto& e : ev) out.push_back(e.label);
  return out;
}

TEST(OrdersTest, EvidenceByMagnitudeKeepingTies) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Order is by absolute value, largest first, with NaN ahead of infinity. Sign is ignored and
  // ties keep their input order: d (0.3) stays before e (-0.3), and h (-0.0) before i (0.0).
  std::vector<score::Evidence> ev = {{"a", "", 0.5f}, {"b", "", -1.0f}, {"c", "", 0.2f},
                                     {"d", "", 0.3f}, {"e", "", -0.3f}, {"f", "", -inf},
                                     {"g", "", -nan}, {"h", "", -0.0f}, {"i", "", 0.0f}};
  score::sort_evidence(ev);
  EXPECT_EQ(labels(ev), (std::vector<std::string>{"g", "f", "b", "a", "d", "e", "c", "h", "i"}));
}

TEST(OrdersTest, KindScoresDescendingAndTheKindNeverBreaksATie) {
  // Unlike in evidence, the sign of zero counts: text at 0.0 overtakes code at -0.0. video and
  // image tie at 0.2 and keep their input order.
  std::vector<std::pair<Kind, float>> s = {{Kind::video, 0.2f},
                                           {Kind::audio, 0.5f},
                                           {Kind::image, 0.2f},
                                           {Kind::code, -0.0f},
                                           {Kind::text, 0.0f}};
  score::sort_kind_scores(s);
  std::vector<Kind> kinds;
  for (const auto& p : s) kinds.push_back(p.first);
  EXPECT_EQ(kinds,
            (std::vector<Kind>{Kind::audio, Kind::video, Kind::image, Kind::text, Kind::code}));
}

TEST(OrdersTest, CategoriesAndMapsInIdOrder) {
  const auto dev = category::byte(category::Category::dev);
  const auto work = category::byte(category::Category::work);
  std::vector<std::uint8_t> cats = {dev, work, dev};
  category::sort_categories(cats);
  EXPECT_EQ(cats, (std::vector<std::uint8_t>{work, dev, dev}));

  auto maps = map::AffinityMap::builtin().maps;
  // The built-in set is already in order, so without the reversal a sort that did nothing would
  // pass.
  std::reverse(maps.begin(), maps.end());
  map::sort_maps(maps);
  for (std::size_t i = 0; i < maps.size(); ++i) EXPECT_EQ(category::index(maps[i].category), i);
}

}  // namespace
}  // namespace zelto_affinity
