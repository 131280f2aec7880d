// The view from verdicts fixed by hand: how anchors, join flags, weak and mixed verdicts
// place folders, and which evidence becomes a category's chips.
#include "view_fixture.hpp"
#include "zelto_desktop_lib/view/build.hpp"

#include <zelto_affinity/map.hpp>

#include <gtest/gtest.h>

namespace zelto_desktop_lib::view {
namespace {

namespace level = zelto_affinity::score::level;
namespace ek = zelto_affinity::score::evidence_kind;
using testing::TreeBuilder;
using zelto_affinity::score::Evidence;
using zelto_affinity::score::Verdict;

constexpr std::uint8_t kWork = 0, kGame = 1, kMusic = 3, kPhoto = 6;

// Verdicts carry no path. assemble pairs them with nodes by position, so each test lists them in
// the order of its add calls, the root first. The defaults describe a folder that neither anchors
// nor joins its parent.
Verdict verdict(std::uint8_t lvl, std::uint8_t cat, float confidence = 0.5f, bool anchored = false,
                bool joins = false, std::vector<Evidence> evidence = {}) {
  Verdict v;
  v.level = lvl;
  v.category = cat;
  v.confidence = confidence;
  v.anchored = anchored;
  v.joins_parent = joins;
  v.evidence = std::move(evidence);
  return v;
}

// The static is built on the first call and then shared, so the tests of this file pay for loading
// the built-in map once.
const zelto_affinity::score::Classifier& builtin() {
  static const zelto_affinity::score::Classifier c(zelto_affinity::map::AffinityMap::builtin());
  return c;
}

// Looks among the root's direct children only. A child without a category also answers nullopt, so
// a missing path records a failure to keep the two cases apart.
std::optional<std::string_view> purpose(const ScanView& v, std::string_view path) {
  for (const auto& c : v.children) {
    if (c.path == path) return c.purpose;
  }
  ADD_FAILURE() << "no child " << path;
  return std::nullopt;
}

// The pointer leads into v.categories and holds only while v lives unchanged. Null means the
// category has no entry in the view, which some tests expect.
const CategoryView* find(const ScanView& v, std::string_view id) {
  for (const auto& c : v.categories) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

TEST(ViewAssemble, AnchorsJoinsWeakAndMixedVerdicts) {
  TreeBuilder t;
  const auto root = t.add("/r", std::nullopt);
  const auto a = t.add("/r/A", root, {{"a", 1000}});
  t.add("/r/A/weak", a, {{"a", 100}});
  t.add("/r/A/mixed", a, {{"a", 300}});
  t.add("/r/A/joined", a, {{"a", 200}});
  const auto b = t.add("/r/B", root, {{"a", 50}});
  const auto b1 = t.add("/r/B/music", b, {{"a", 70}});
  t.add("/r/B/music/deep", b1, {{"a", 10}});
  t.add("/r/C", root, {{"a", 5}});
  const auto nodes = t.finish();

  // Photo's chips come from here. The two "@image" clues add up to 0.5 and tie with "y" at 0.5,
  // and '@' sorts before 'y'. The size evidence would win with 0.9 and "@text" with 0.8 if kind
  // and category were not checked, and the clues at -1.0 and 0.0 bring no chip either.
  const std::vector<Evidence> a_reasons = {
      {"big", "", 0.9f, ek::average_size, kPhoto},  // sizes say nothing a chip could
      {"“A” ∋ y", "y", 0.5f, ek::folder_name, kPhoto},
      // The same clue twice adds up; chips carry clues, not labels.
      {"image 25%", "@image", 0.25f, ek::composition, kPhoto},
      {"image 25%", "@image", 0.25f, ek::composition, kPhoto},
      {"against", "x", -1.0f, ek::suppress, kPhoto},
      {"other", "@text", 0.8f, ek::composition, kWork},
      {"none", "n", 0.0f, ek::signature, kPhoto}};
  const std::vector<Verdict> verdicts = {
      verdict(level::weak, kWork),  // root
      verdict(level::probable, kPhoto, 0.6f, false, false, a_reasons),
      verdict(level::weak, kWork),   // takes A's photo
      verdict(level::mixed, kWork),  // stays out
      verdict(level::mixed, kWork, 0.4f, false, true, {{"j", "", 2.0f, ek::composition, kPhoto}}),
      verdict(level::sure, kGame, 0.9f, true),  // B: anchored game
      verdict(level::sure, kMusic, 0.8f),       // under the anchor: game
      verdict(level::mixed, kMusic),            // anchor reaches it too
      verdict(level::mixed, kMusic, 0.3f),      // C: mixed at depth 1
  };
  const ScanView v = assemble("/r", nodes, {}, {}, builtin(), verdicts);

  EXPECT_EQ(purpose(v, "/r/A"), std::optional<std::string_view>("photo"));
  EXPECT_EQ(purpose(v, "/r/B"), std::optional<std::string_view>("game"));
  EXPECT_EQ(purpose(v, "/r/C"), std::nullopt);

  const CategoryView* photo = find(v, "photo");
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->bytes, 1000u + 100u + 200u);  // A, weak and joined; not mixed
  EXPECT_EQ(photo->folders, 1u);
  ASSERT_EQ(photo->top.size(), 1u);
  EXPECT_EQ(photo->top[0].bytes, 1300u);        // the region's bytes
  EXPECT_EQ(photo->top[0].total_bytes, 1600u);  // the whole subtree
  EXPECT_EQ(photo->top[0].state, "candidate");
  // This is the confidence of A's own verdict. The 0.5 of the weak folder and the 0.4 of the
  // joined one do not pull it down.
  EXPECT_FLOAT_EQ(photo->confidence, 0.6f);
  EXPECT_EQ(photo->chips, (std::vector<std::string>{"@image", "y"}));  // ties by name
  EXPECT_EQ(photo->hint, "copy_verify");

  const CategoryView* game = find(v, "game");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->bytes, 50u + 70u + 10u);
  // B/music was judged surely music, yet the anchor above it takes the folder, so no music entry
  // may appear at all.
  EXPECT_EQ(find(v, "music"), nullptr);

  ASSERT_EQ(v.mixed.size(), 4u);  // every level-2 folder but the root, largest first
  EXPECT_EQ(v.mixed[0].path, "/r/A/mixed");
  EXPECT_EQ(v.mixed[0].state, "mixed");
  EXPECT_EQ(v.mixed[0].bytes, 300u);  // no category: its total
  // The order follows subtree totals, not the bytes shown: 300, 200, 10, 5. Sorting by the shown
  // bytes would put this folder, with 0, behind C.
  EXPECT_EQ(v.mixed[1].path, "/r/A/joined");
  EXPECT_EQ(v.mixed[1].bytes, 0u);  // inside A's region, so no region bytes of its own
  // Listing a folder as mixed does not take it out of its category: its 10 bytes are also part of
  // game's 130.
  EXPECT_EQ(v.mixed[2].path, "/r/B/music/deep");
  EXPECT_EQ(v.mixed[3].path, "/r/C");
  // The tree holds 1600 + 130 + 5 = 1735 bytes, so 305 remain: the 300 of A/mixed and the 5 of C.
  EXPECT_EQ(v.other_bytes, nodes[0].total_bytes - 1300u - 130u);
}

TEST(ViewAssemble, MixedListKeepsTheEightLargest) {
  TreeBuilder t;
  const auto root = t.add("/r", std::nullopt);
  std::vector<Verdict> verdicts = {verdict(level::mixed, kWork)};
  for (int i = 0; i < 10; ++i) {
    // Odd folders get 100 bytes and even ones 50, which makes two groups of five ties. The eight
    // places go to the five odd folders and the first three even ones in walk order, so m6 and m8
    // drop out.
    t.add("/r/m" + std::to_string(i), root, {{"a", i % 2 ? 100u : 50u}});
    verdicts.push_back(verdict(level::mixed, kWork));
  }
  const ScanView v = assemble("/r", t.finish(), {}, {}, builtin(), verdicts);
  ASSERT_EQ(v.mixed.size(), 8u);
  std::vector<std::string> paths;
  for (const auto& m : v.mixed) paths.push_back(m.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/r/m1", "/r/m3", "/r/m5", "/r/m7", "/r/m9", "/r/m0",
                                             "/r/m2", "/r/m4"}));
}

TEST(ViewAssemble, FolderRuleWithoutCategoryConfirmsNothingBelowIt) {
  TreeBuilder t;
  const auto root = t.add("/r", std::nullopt);
  const auto keep = t.add("/r/keep", root, {{"a", 10}});
  t.add("/r/keep/inner", keep, {{"a", 20}});
  auto rules = rules::Rules{};
  rules.folders.push_back({"/r/keep", std::nullopt});
  // Both folders are judged surely music, and keep is even anchored, so only the rule can explain
  // a view without categories. inner has no rule of its own and shows that the pin reaches
  // downwards.
  const std::vector<Verdict> verdicts = {verdict(level::weak, kWork),
                                         verdict(level::sure, kMusic, 0.9f, true),
                                         verdict(level::sure, kMusic, 0.9f)};
  const ScanView v = assemble("/r", t.finish(), {}, rules, builtin(), verdicts);
  EXPECT_TRUE(v.categories.empty());
  EXPECT_EQ(v.other_bytes, 30u);
}

TEST(ViewAssemble, AnchoredRootMakesItsFilesLooseOfItsCategory) {
  TreeBuilder t;
  const auto root = t.add("/r", std::nullopt, {{"a.txt", 40}, {"b.mp3", 60}});
  t.add("/r/sub", root);
  const std::vector<Verdict> verdicts = {verdict(level::sure, kGame, 0.9f, true),
                                         verdict(level::weak, kWork)};
  const ScanView v = assemble("/r", t.finish(), {}, {}, builtin(), verdicts);
  ASSERT_EQ(v.categories.size(), 1u);  // sub is weak under an anchor: game, 0 bytes
  EXPECT_EQ(v.categories[0].id, "game");
  ASSERT_TRUE(v.categories[0].loose.has_value());
  EXPECT_EQ(v.categories[0].loose->files, 2u);
  EXPECT_EQ(v.categories[0].loose->bytes, 100u);
  // The one folder is sub, which counts although it is empty. The root is not counted, and its two
  // files supply the whole 100 bytes as loose files.
  EXPECT_EQ(v.categories[0].folders, 1u);
  EXPECT_EQ(v.categories[0].bytes, 100u);
}

}  // namespace
}  // namespace zelto_desktop_lib::view
