#include "zelto_dup/tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto_dup::tree {
namespace {

zelto_scan::Entry file(std::string_view folder, std::string_view name, std::uint64_t size,
                       std::optional<std::uint64_t> modified = std::nullopt) {
  zelto_scan::Entry e;
  e.folder = folder;
  e.name = name;
  e.size = size;
  e.modified = modified;
  e.depth = 1;
  return e;
}

zelto_scan::Entry folder(std::string_view parent, std::string_view name) {
  zelto_scan::Entry e = file(parent, name, 0);
  e.is_dir = true;
  return e;
}

zelto_scan::Entry link(std::string_view parent, std::string_view name, bool to_dir) {
  zelto_scan::Entry e = file(parent, name, 0);
  e.is_link = true;
  e.is_dir = to_dir;
  return e;
}

class TreeTest : public ::testing::Test {
 protected:
  Context ctx{{}, 1000};
  std::vector<Pending> pending;

  std::uint32_t add_dir(Tree& t, std::uint32_t parent, const std::string& name) {
    const std::string path = t.path(parent);
    t.add(parent, folder(path, name), ctx, pending);
    return pending.back().index;
  }
  void add_file(Tree& t, std::uint32_t parent, std::string_view name, std::uint64_t size,
                std::optional<std::uint64_t> modified = std::nullopt) {
    const std::string path = t.path(parent);
    t.add(parent, file(path, name, size, modified), ctx, pending);
  }
};

TEST_F(TreeTest, SignaturesFollowNamesSizesAndStructureOnly) {
  Tree t("/r", ctx);
  const auto a = add_dir(t, 0, "a");
  const auto b = add_dir(t, 0, "b");
  const auto c = add_dir(t, 0, "c");
  // a and b: the same files, names differing in case and order, times differing.
  add_file(t, a, "Photo.JPG", 500, 10);
  add_file(t, a, "notes.txt", 20, 11);
  add_file(t, b, "notes.txt", 20, 99);
  add_file(t, b, "photo.jpg", 500);
  // c: one size differs.
  add_file(t, c, "photo.jpg", 501);
  add_file(t, c, "notes.txt", 20);
  // Two parents holding equal children under different names.
  const auto p1 = add_dir(t, 0, "p1");
  const auto p2 = add_dir(t, 0, "p2");
  const auto p1k = add_dir(t, p1, "kid");
  const auto p2k = add_dir(t, p2, "other");
  add_file(t, p1k, "x", 1);
  add_file(t, p2k, "x", 1);
  // Empty folders.
  const auto e1 = add_dir(t, 0, "e1");
  const auto e2 = add_dir(t, a, "e2");
  t.roll_up();
  const auto& d = t.dirs();
  EXPECT_EQ(file_digest("photo.jpg", 500), file_digest("photo.jpg", 500));
  EXPECT_NE(file_digest("photo.jpg", 500), file_digest("photo.jpg", 501));
  // a holds an extra empty folder, so it differs from b; the empty folders agree.
  EXPECT_NE(d[a].sig, d[b].sig);
  EXPECT_EQ(d[e1].sig, d[e2].sig);
  EXPECT_NE(d[b].sig, d[c].sig);
  EXPECT_EQ(d[p1k].sig, d[p2k].sig);
  EXPECT_NE(d[p1].sig, d[p2].sig);
  EXPECT_EQ(d[a].newest, 11u);
  EXPECT_EQ(d[b].newest, 99u);
  EXPECT_FALSE(d[c].newest.has_value());
  EXPECT_EQ(d[0].newest, 99u);
  EXPECT_EQ(d[0].total_files, 8u);
  EXPECT_EQ(d[0].bytes, 500u + 20 + 20 + 500 + 501 + 20 + 1 + 1);
  EXPECT_EQ(d[0].files, 0u);
  EXPECT_EQ(t.files(), 8u);
  EXPECT_EQ(t.dir_count(), 9u);
}

TEST_F(TreeTest, BigFilesStartAtTheThresholdAndNeverAtZero) {
  Tree t("/r", ctx);
  add_file(t, 0, "under", 999);
  add_file(t, 0, "at", 1000);
  add_file(t, 0, "empty", 0);
  ASSERT_EQ(t.big().size(), 1u);
  EXPECT_EQ(t.big()[0].name, "at");
  EXPECT_EQ(t.file_path(t.big()[0]), "/r/at");
  Context zero({}, 0);
  Tree z("/r", zero);
  z.add(0, file("/r", "empty", 0), zero, pending);
  EXPECT_TRUE(z.big().empty());
  EXPECT_EQ(z.files(), 1u);
}

TEST_F(TreeTest, HoldingFoldersLinksAndMarkers) {
  Context holding({"/r/home/Zelto Holding"}, 1000);
  Tree t("/r", holding);
  EXPECT_TRUE(t.dirs()[0].blocked);  // a holding folder lies under the root
  t.add(0, folder("/r", "home"), holding, pending);
  const auto home = pending.back().index;
  EXPECT_TRUE(t.dirs()[home].blocked);
  t.add(home, folder("/r/home", "Zelto Holding"), holding, pending);
  EXPECT_TRUE(t.dirs()[pending.back().index].blocked);
  t.add(home, folder("/r/home", "Zelto"), holding, pending);
  const auto sibling = pending.back().index;
  EXPECT_FALSE(t.dirs()[sibling].blocked);

  const auto work = add_dir(t, 0, "work");
  const std::size_t before = pending.size();
  t.add(work, folder("/r/work", ".ZELTO-HOLD"), holding, pending);
  EXPECT_EQ(pending.size(), before);  // not recorded
  EXPECT_TRUE(t.dirs()[work].blocked);
  const auto plain = add_dir(t, 0, "plain");
  t.add(plain, file("/r/plain", ".zelto-hold", 5), holding, pending);  // a file is a file
  EXPECT_FALSE(t.dirs()[plain].blocked);
  EXPECT_EQ(t.dirs()[plain].files, 1u);

  const std::uint64_t files = t.files();
  const std::uint64_t dirs = t.dir_count();
  t.add(plain, link("/r/plain", "to-dir", true), holding, pending);
  t.add(plain, link("/r/plain", "to-file", false), holding, pending);
  EXPECT_EQ(t.files(), files);
  EXPECT_EQ(t.dir_count(), dirs);

  const auto proj = add_dir(t, 0, "proj");
  t.add(proj, file("/r/proj", "PACKAGE.JSON", 2), holding, pending);
  t.add(proj, file("/r/proj", "settings.gradle.kts", 2), holding, pending);
  t.add(proj, folder("/r/proj", "Cargo.toml"), holding, pending);  // a folder: no marker
  EXPECT_EQ(t.dirs()[proj].markers, kPackageJson | kGradle);

  const auto deep = add_dir(t, sibling, "deep");
  t.dirs()[deep].blocked = true;
  t.roll_up();
  EXPECT_TRUE(t.dirs()[sibling].blocked);
  EXPECT_TRUE(t.dirs()[home].blocked);
  EXPECT_FALSE(t.dirs()[proj].blocked);
}

TEST(TreePaths, JoinNamesToTheRoot) {
  const Context ctx({}, 1);
  std::vector<Pending> pending;
  for (const auto& [root, want] : std::vector<std::pair<std::string, std::string>>{
           {"/", "/a/b"}, {"/r", "/r/a/b"}, {"/r/", "/r/a/b"}}) {
    Tree t(root, ctx);
    t.add(0, folder(root, "a"), ctx, pending);
    t.add(1, folder(want.substr(0, want.size() - 2), "b"), ctx, pending);
    EXPECT_EQ(t.path(0), root);
    EXPECT_EQ(t.path(2), want);
    EXPECT_EQ(pending.back().path, want);
  }
}

}  // namespace
}  // namespace zelto_dup::tree
