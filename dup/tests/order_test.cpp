// The orders of the duplicate finder's lists, and the regenerable folders they sort.
#include "zelto_dup/compare.hpp"
#include "zelto_dup/group.hpp"
#include "zelto_dup/regen.hpp"

#include "dup_fixture.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace zelto_dup {
namespace {

// The byte count is that of one copy, not of the whole group. The first path is the caller's, and
// the rest are fillers "/z/1", "/z/2" and so on, so tests can tell groups apart by their first
// copy.
Group group(GroupKind kind, std::uint64_t bytes, std::size_t copies, std::string first) {
  Group g;
  g.kind = kind;
  g.bytes = bytes;
  g.copies.push_back({std::move(first), std::nullopt});
  for (std::size_t i = 1; i < copies; ++i) g.copies.push_back({"/z/" + std::to_string(i), {}});
  return g;
}

std::vector<std::string> firsts(const std::vector<Group>& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) out.push_back(g.copies[0].path);
  return out;
}

constexpr std::uint64_t GB = 1000000000;

// Waste is the bytes of one copy times the copies beyond the first: 4 GB in four copies wastes 4 x
// 3 = 12 GB, the same as 6 x 2 and 12 x 1. Among these ties the larger copy leads, then a folder
// before a file, then the path.
TEST(GroupOrder, WasteThenBytesThenKindThenPath) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  std::vector<Group> groups{
      group(GroupKind::file, 10 * GB, 2, "/ten-in-two"),       // waste 10
      group(GroupKind::file, 4 * GB, 4, "/four-in-four"),      // waste 12
      group(GroupKind::file, 6 * GB, 3, "/six-in-three"),      // waste 12
      group(GroupKind::folder, 12 * GB, 2, "/twelve-folder"),  // waste 12
      group(GroupKind::file, 12 * GB, 2, "/a-b"),              // waste 12, file
      group(GroupKind::file, 12 * GB, 2, "/a/b"),              // /a/b before /a-b
      group(GroupKind::file, kMax / 2, 5, "/over-small"),      // overflows
      group(GroupKind::file, kMax / 3 * 2, 3, "/over-large"),  // overflows, larger
  };
  // Four spare copies of half the maximum do not fit in 64 bits, so the waste stops at the maximum
  // instead of wrapping to a small number. Both overflowing groups then tie on waste, and their
  // bytes decide. The index is valid only before the sort.
  EXPECT_EQ(wasted(groups[6]), kMax);
  sort_groups(groups);
  EXPECT_EQ(firsts(groups),
            (std::vector<std::string>{"/over-large", "/over-small", "/twelve-folder", "/a/b",
                                      "/a-b", "/six-in-three", "/four-in-four", "/ten-in-two"}));
}

// Length is counted in characters, not in folders: "/Users/u/x" has as many components as
// "/v/bb/x" but comes later, with 10 characters against 7. At equal length the components are
// compared one by one, so "a" precedes "a-", although "-" sorts before "/" in plain text.
TEST(CopyOrder, ShortestPathFirstThenComponents) {
  std::vector<Copy> copies{{"/Users/u/Archive/2019/x", {}},
                           {"/v/bb/x", {}},
                           {"/Users/u/x", {}},
                           {"/v/ab/x", {}},
                           {"/v/a-/x", {}},
                           {"/v/a/xx", {}}};
  compare::sort_copies(copies);
  std::vector<std::string> got;
  for (const auto& c : copies) got.push_back(c.path);
  EXPECT_EQ(got, (std::vector<std::string>{"/v/a/xx", "/v/a-/x", "/v/ab/x", "/v/bb/x", "/Users/u/x",
                                           "/Users/u/Archive/2019/x"}));
}

// Each pair holds the lower-cased text and the stored name. "Readme" and "readme" share the first,
// so the stored bytes decide and the capital comes first. The name that is not valid text sorts by
// its replacement character, whose first byte 0xEF puts it after "z".
TEST(NameOrder, LowerCasedTextThenStoredBytes) {
  std::vector<compare::NamePair> names{{"readme", "readme"},     {"b.txt", "B.txt"},
                                       {"readme", "Readme"},     {"a.txt", "a.txt"},
                                       {"\xef\xbf\xbd", "\xff"}, {"z", "z"}};
  compare::sort_names(names);
  std::vector<std::string> got;
  for (const auto& n : names) got.push_back(n.second);
  EXPECT_EQ(got, (std::vector<std::string>{"a.txt", "B.txt", "Readme", "readme", "z", "\xff"}));
}

TEST(CandidateOrder, BytesThenShallowestThenFirst) {
  testing::TreeBuilder b(1);
  tree::Tree& t = b.t;
  // Folders 1 to 6; the depths and bytes the sort reads are set by hand below.
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) b.dir(0, name);
  auto& d = t.dirs();
  d[1].bytes = d[2].bytes = 5;
  d[3].bytes = d[4].bytes = 5;
  d[5].bytes = d[6].bytes = 8;
  // Indexed by folder, with the root at 0. Folders 5 and 6 lead with 8 bytes; the other two lists
  // tie at 5, where the shallowest member of {1, 2} is at depth 1 and that of {3, 4} at depth 2.
  const std::vector<std::uint32_t> depth{0, 1, 1, 2, 3, 1, 1};
  std::vector<std::vector<std::uint32_t>> lists{{3, 4}, {1, 2}, {5, 6}};
  compare::sort_groups_by_size(lists, t, depth);
  EXPECT_EQ(lists, (std::vector<std::vector<std::uint32_t>>{{5, 6}, {1, 2}, {3, 4}}));
  // Equal bytes and depth: the lower first index.
  lists = {{2, 3}, {1, 4}};
  d[1].bytes = d[2].bytes = d[3].bytes = d[4].bytes = 5;
  compare::sort_groups_by_size(lists, t, std::vector<std::uint32_t>{0, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(lists, (std::vector<std::vector<std::uint32_t>>{{1, 4}, {2, 3}}));
  // A list holding a shallow folder beats one whose first index is lower.
  lists = {{1, 2}, {3, 4}};
  // Folder 4 at depth 1 speaks for its list although folder 3 lies at depth 5; the best of {1, 2}
  // is 3.
  compare::sort_groups_by_size(lists, t, std::vector<std::uint32_t>{0, 3, 3, 5, 1, 1, 1});
  EXPECT_EQ(lists, (std::vector<std::vector<std::uint32_t>>{{3, 4}, {1, 2}}));

  // Lists of files go by their first index alone, so this sort needs neither tree nor depths.
  std::vector<std::vector<std::uint32_t>> files{{7, 9}, {2, 3}, {4, 8}};
  compare::sort_groups_by_first(files);
  EXPECT_EQ(files, (std::vector<std::vector<std::uint32_t>>{{2, 3}, {4, 8}, {7, 9}}));
}

// The two node_modules folders tie at 10 bytes. Comparing by component puts "a" before "a-b"; a
// plain text comparison would turn them round.
TEST(RegenerableOrder, BytesThenPathComponents) {
  std::vector<Regenerable> list{{"/p/a-b/node_modules", "node_modules", 10, 1},
                                {"/small", "python-cache", 1, 1},
                                {"/p/a/node_modules", "node_modules", 10, 1},
                                {"/big", "cargo-target", 99, 1}};
  regen::sort_regenerable(list);
  std::vector<std::string> got;
  for (const auto& r : list) got.push_back(r.path);
  EXPECT_EQ(got, (std::vector<std::string>{"/big", "/p/a/node_modules", "/p/a-b/node_modules",
                                           "/small"}));
}

// Folders built from names and marker files; bytes come from one file in each.
TEST(Regen, RulesByNameAndMarkers) {
  // The threshold of 1 GiB is far above each file here, so none counts as big and only names,
  // markers and sums matter.
  testing::TreeBuilder b(1u << 30);
  tree::Tree& t = b.t;
  auto dir = [&](std::uint32_t parent, const std::string& name) { return b.dir(parent, name); };
  auto file = [&](std::uint32_t parent, const std::string& name, std::uint64_t size) {
    b.file(parent, name, size);
  };
  const auto web = dir(0, "web");
  file(web, "package.json", 1);
  // The folder's name matches in any case, but it counts only because package.json lies in its
  // parent.
  const auto nm = dir(web, "Node_Modules");
  file(nm, "lib.js", 100);
  const auto inner = dir(nm, "node_modules");  // inside: marked, not listed
  file(inner, "x.js", 5);
  const auto lone = dir(0, "node_modules");  // no package.json beside it
  file(lone, "a", 7);
  const auto rust = dir(0, "rust");
  file(rust, "Cargo.toml", 1);
  // Cargo.toml beside it makes this a build folder; the other "target" below has the same name and
  // content but no such neighbour.
  const auto target = dir(rust, "target");
  file(target, "bin", 300);
  const auto other_target = dir(0, "target");
  file(other_target, "bin", 300);
  // Here the marker lies inside the folder itself, not beside it, so ".venv" without pyvenv.cfg is
  // not taken.
  const auto venv = dir(0, "venv");
  file(venv, "pyvenv.cfg", 2);
  const auto novenv = dir(0, ".venv");
  file(novenv, "x", 2);
  // This name needs no marker. Its parent was refused for want of package.json, so the search must
  // still go down into it.
  const auto cache = dir(lone, "__pycache__");
  file(cache, "m.pyc", 3);
  // A match that holds no files is left off the list, yet it and the folders below it are still
  // marked as inside.
  const auto empty_cache = dir(0, "__PYCACHE__");
  const auto under_empty = dir(empty_cache, "deeper");
  // Must run after the last add and before detect: the sizes reported and sorted by are sums over
  // whole subtrees, such as 100 + 5 = 105 bytes for Node_Modules with its inner folder.
  t.roll_up();
  const auto found = regen::detect(t);
  std::vector<std::string> got;
  for (const auto& r : found.list) got.push_back(r.path + " " + std::string(r.kind));
  // Largest first: 300, 105, 3 and 2 bytes.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "/r/rust/target cargo-target", "/r/web/Node_Modules node_modules",
                     "/r/node_modules/__pycache__ python-cache", "/r/venv python-venv"}));
  EXPECT_EQ(found.list[1].bytes, 105u);
  EXPECT_EQ(found.list[1].files, 2u);
  for (const auto i : {nm, inner, target, venv, cache, empty_cache, under_empty}) {
    EXPECT_TRUE(found.inside[i]) << t.path(i);
  }
  // The parents of listed folders stay unmarked: the mark spreads downwards only.
  for (const auto i : {std::uint32_t{0}, web, lone, rust, other_target, novenv}) {
    EXPECT_FALSE(found.inside[i]) << t.path(i);
  }
}

TEST(Regen, TheRootIsNeverRegenerable) {
  const tree::Context ctx({}, 1);
  tree::Tree t("/x/__pycache__", ctx);
  t.roll_up();
  EXPECT_TRUE(regen::detect(t).list.empty());
}

}  // namespace
}  // namespace zelto_dup
