/*
 * Checks how clues, each a text with an optional target category, edit the built-in maps through
 * with_overrides. The form of the text decides what is touched: a leading @ names a kind, a
 * leading slash a path, a trailing slash a folder, and a plain text a name. Matching entries are
 * removed, and a target may then be taught a weight, a name or a glob. Clues apply in list order,
 * each working on the result of the one before.
 */
#include "zelto_affinity/map.hpp"
#include "zelto_affinity/token.hpp"

#include <gtest/gtest.h>

namespace zelto_affinity::map {
namespace {

using Clue = std::pair<std::string, std::optional<Category>>;

AffinityMap edited(std::vector<Clue> clues) {
  return AffinityMap::with_overrides(AffinityMap::builtin(), clues);
}

// The parts of a map that clues may change.
bool same(const CategoryMap& a, const CategoryMap& b) {
  // The lists compare element by element, so a mere change of order counts as a difference too.
  return a.kind_weights == b.kind_weights && a.dir == b.dir && a.inner == b.inner &&
         a.paths == b.paths && a.user_names == b.user_names && a.user_globs == b.user_globs;
}

bool has_dir(const AffinityMap& m, std::string_view name) {
  for (const auto& c : m.maps) {
    for (const auto& [n, w] : c.dir) {
      if (n == name) return true;
    }
  }
  return false;
}

// Each comparison adds 0 or 1. Patterns store their text in lower case, so the argument must be
// lower case as well.
std::size_t path_count(const AffinityMap& m, std::string_view text) {
  std::size_t n = 0;
  for (const auto& c : m.maps) {
    for (const auto& p : c.paths) n += p.text == text;
  }
  return n;
}

// The kind name is matched without regard to case. The target gets weight 1.0 and the other maps
// 0.0; with no target, the weight is 0.0 everywhere.
TEST(OverridesTest, KindClueMovesTheKindToItsTarget) {
  const auto image = zelto_scan::kind::number(zelto_scan::kind::Kind::image);
  const AffinityMap photo = edited({{"@IMAGE", Category::photo}});
  for (const auto& m : photo.maps) {
    EXPECT_EQ(m.kind_weights[image], m.category == Category::photo ? 1.0f : 0.0f);
  }
  const AffinityMap neutral = edited({{"@image", std::nullopt}});
  for (const auto& m : neutral.maps) EXPECT_EQ(m.kind_weights[image], 0.0f);
}

TEST(OverridesTest, CluesThatChangeNothing) {
  const AffinityMap base = AffinityMap::builtin();
  for (const Clue& clue : std::vector<Clue>{
           {".psd .ai", Category::cad}, {"   ", Category::work}, {"zzqx-nothing", std::nullopt}}) {
    const AffinityMap m = edited({clue});
    for (std::size_t i = 0; i < m.maps.size(); ++i) {
      EXPECT_TRUE(same(m.maps[i], base.maps[i])) << clue.first << " " << i;
    }
  }
}

TEST(OverridesTest, SystemPathClueRemovesThePathAndAddsNothing) {
  // Without this guard, the count of 0 below would prove nothing if the built-in maps had no such
  // path.
  ASSERT_GT(path_count(AffinityMap::builtin(), "/library"), 0u);
  const AffinityMap m = edited({{"/Library", Category::work}});
  EXPECT_EQ(path_count(m, "/library"), 0u);
  const CategoryMap* work = m.find(Category::work);
  ASSERT_NE(work, nullptr);
  EXPECT_TRUE(work->user_names.empty());
  EXPECT_TRUE(work->user_globs.empty());
}

TEST(OverridesTest, FolderClueRemovesContainedNamesAndTeachesTheTarget) {
  ASSERT_TRUE(has_dir(AffinityMap::builtin(), "steam"));
  const AffinityMap m = edited({{"steam/", Category::game}});
  for (const auto& c : m.maps) {
    // The question is whether the dir name occurs in the clue, not the reverse, so longer names
    // that merely contain steam are not covered.
    for (const auto& [name, w] : c.dir) EXPECT_FALSE(token::name_has("steam", name)) << name;
  }
  EXPECT_EQ(m.find(Category::game)->user_names, (std::vector<std::string>{"steam"}));
}

TEST(OverridesTest, NameClueRemovesEntriesAndPicksNamesOrGlobs) {
  {
    const AffinityMap m = edited({{"steamapps", std::nullopt}});
    EXPECT_FALSE(has_dir(m, "steamapps"));
    for (const auto& c : m.maps) EXPECT_TRUE(c.user_names.empty());
  }
  {
    // A name that a built-in glob matched becomes a user glob of the target.
    const AffinityMap m = edited({{"steam_appid.txt", Category::utility}});
    for (const auto& c : m.maps) {
      for (const auto& [glob, w] : c.inner)
        EXPECT_FALSE(token::glob_match(glob, "steam_appid.txt"));
    }
    EXPECT_EQ(m.find(Category::utility)->user_globs, (std::vector<std::string>{"steam_appid.txt"}));
    EXPECT_TRUE(m.find(Category::utility)->user_names.empty());
  }
  {
    const AffinityMap m = edited({{"Tax Papers", Category::work}});
    // The learned name is in lower case, and the blank stays inside one name instead of splitting
    // it in two.
    EXPECT_EQ(m.find(Category::work)->user_names, (std::vector<std::string>{"tax papers"}));
  }
}

TEST(OverridesTest, LaterCluesSeeEarlierEdits) {
  // The second clue finds no glob left to remove, so it teaches a plain name.
  const AffinityMap m =
      edited({{"steam_appid.txt", std::nullopt}, {"steam_appid.txt", Category::game}});
  // The same text became a user glob in the test above, because there its own clue removed a
  // built-in glob.
  EXPECT_TRUE(m.find(Category::game)->user_globs.empty());
  EXPECT_EQ(m.find(Category::game)->user_names, (std::vector<std::string>{"steam_appid.txt"}));
}

}  // namespace
}  // namespace zelto_affinity::map
