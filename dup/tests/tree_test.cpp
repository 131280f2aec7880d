/*
 * Builds small trees by hand and checks what each folder records about its content: signature,
 * sums, newest time, markers and whether it is blocked. Adding an entry updates counts and marks
 * at once, while roll_up afterwards carries values from sub-folders to their parents. Tests that
 * compare signatures or subtree sums therefore add everything first. No real folder is read, as
 * the entries are made up in memory.
 */
#include "zelto_dup/tree.hpp"

#include "dup_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto_dup::tree {
namespace {

using testing::file_entry;
using testing::folder_entry;

// For a link, is_dir tells what it points to, so both kinds can be tried.
zelto_scan::Entry link(std::string_view parent, std::string_view name, bool to_dir) {
  zelto_scan::Entry e = file_entry(parent, name, 0);
  e.is_link = true;
  e.is_dir = to_dir;
  return e;
}

class TreeTest : public ::testing::Test {
 protected:
  testing::TreeBuilder tb{1000};
  // These are only other names for the builder's members, so the builder must be declared before
  // them.
  Tree& t = tb.t;
  Context& ctx = tb.ctx;
  std::vector<Pending>& pending = tb.pending;
};

TEST_F(TreeTest, SignaturesFollowNamesSizesAndStructureOnly) {
  const auto a = tb.dir(0, "a");
  const auto b = tb.dir(0, "b");
  const auto c = tb.dir(0, "c");
  // a and b: the same files, names differing in case and order, times differing.
  tb.file(a, "Photo.JPG", 500, 10);
  tb.file(a, "notes.txt", 20, 11);
  tb.file(b, "notes.txt", 20, 99);
  tb.file(b, "photo.jpg", 500);
  // c: one size differs.
  tb.file(c, "photo.jpg", 501);
  tb.file(c, "notes.txt", 20);
  // Two parents holding equal children under different names.
  const auto p1 = tb.dir(0, "p1");
  const auto p2 = tb.dir(0, "p2");
  const auto p1k = tb.dir(p1, "kid");
  const auto p2k = tb.dir(p2, "other");
  tb.file(p1k, "x", 1);
  tb.file(p2k, "x", 1);
  // Empty folders.
  const auto e1 = tb.dir(0, "e1");
  const auto e2 = tb.dir(a, "e2");
  // Signatures and totals are complete only after this call, so it must follow the last add.
  t.roll_up();
  const auto& d = t.dirs();
  EXPECT_EQ(file_digest("photo.jpg", 500), file_digest("photo.jpg", 500));
  EXPECT_NE(file_digest("photo.jpg", 500), file_digest("photo.jpg", 501));
  // a holds an extra empty folder, so it differs from b; the empty folders agree.
  EXPECT_NE(d[a].sig, d[b].sig);
  EXPECT_EQ(d[e1].sig, d[e2].sig);
  EXPECT_NE(d[b].sig, d[c].sig);
  // A folder's own name is not part of its signature, but it is part of its parent's: "kid" and
  // "other" agree while p1 and p2 differ.
  EXPECT_EQ(d[p1k].sig, d[p2k].sig);
  EXPECT_NE(d[p1].sig, d[p2].sig);
  EXPECT_EQ(d[a].newest, 11u);
  // A file without a time is passed over, so b takes 99 from its other file. Only a folder with no
  // times at all, like c, has none.
  EXPECT_EQ(d[b].newest, 99u);
  EXPECT_FALSE(d[c].newest.has_value());
  EXPECT_EQ(d[0].newest, 99u);
  EXPECT_EQ(d[0].total_files, 8u);
  EXPECT_EQ(d[0].bytes, 500u + 20 + 20 + 500 + 501 + 20 + 1 + 1);
  // Counts files directly in the folder, unlike total_files, which takes in the sub-folders.
  EXPECT_EQ(d[0].files, 0u);
  EXPECT_EQ(t.files(), 8u);
  // The root is not counted among the nine.
  EXPECT_EQ(t.dir_count(), 9u);
}

TEST_F(TreeTest, BigFilesStartAtTheThresholdAndNeverAtZero) {
  tb.file(0, "under", 999);
  tb.file(0, "at", 1000);
  tb.file(0, "empty", 0);
  ASSERT_EQ(t.big().size(), 1u);
  EXPECT_EQ(t.big()[0].name, "at");
  EXPECT_EQ(t.file_path(t.big()[0]), "/r/at");
  // With a threshold of 0 an empty file would meet "size at least threshold"; it must still stay
  // off the big list, though it is counted as a file.
  Context zero({}, 0);
  Tree z("/r", zero);
  z.add(0, file_entry("/r", "empty", 0), zero, pending);
  EXPECT_TRUE(z.big().empty());
  EXPECT_EQ(z.files(), 1u);
}

TEST(Tree, HoldingFoldersLinksAndMarkers) {
  testing::TreeBuilder tb(1000, "/r", {"/r/home/Zelto Holding"});
  const Tree& t = tb.t;
  EXPECT_TRUE(t.dirs()[0].blocked);  // a holding folder lies under the root
  const auto home = tb.dir(0, "home");
  EXPECT_TRUE(t.dirs()[home].blocked);
  EXPECT_TRUE(t.dirs()[tb.dir(home, "Zelto Holding")].blocked);
  // "Zelto" begins the holding folder's name as text but is not a folder above it, so paths must
  // match by whole components.
  const auto sibling = tb.dir(home, "Zelto");
  EXPECT_FALSE(t.dirs()[sibling].blocked);

  const auto work = tb.dir(0, "work");
  const std::size_t before = tb.pending.size();
  // Added directly rather than through dir(), which would return the index of an earlier folder
  // because nothing is appended here.
  tb.t.add(work, folder_entry("/r/work", ".ZELTO-HOLD"), tb.ctx, tb.pending);
  EXPECT_EQ(tb.pending.size(), before);  // not recorded
  EXPECT_TRUE(t.dirs()[work].blocked);
  const auto plain = tb.dir(0, "plain");
  tb.file(plain, ".zelto-hold", 5);  // a file is a file
  EXPECT_FALSE(t.dirs()[plain].blocked);
  EXPECT_EQ(t.dirs()[plain].files, 1u);

  // Taken before the links are added: a link counts as neither file nor folder, whatever it points
  // to.
  const std::uint64_t files = t.files();
  const std::uint64_t dirs = t.dir_count();
  tb.t.add(plain, link("/r/plain", "to-dir", true), tb.ctx, tb.pending);
  tb.t.add(plain, link("/r/plain", "to-file", false), tb.ctx, tb.pending);
  EXPECT_EQ(t.files(), files);
  EXPECT_EQ(t.dir_count(), dirs);

  const auto proj = tb.dir(0, "proj");
  tb.file(proj, "PACKAGE.JSON", 2);
  tb.file(proj, "settings.gradle.kts", 2);
  tb.dir(proj, "Cargo.toml");  // a folder: no marker
  // Markers are bits joined in one value, and the file names match in any case.
  EXPECT_EQ(t.dirs()[proj].markers, kPackageJson | kGradle);

  const auto deep = tb.dir(sibling, "deep");
  // Set by hand to show that roll_up carries the block to each folder above, here sibling and
  // home, but not across to proj.
  tb.t.dirs()[deep].blocked = true;
  tb.t.roll_up();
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
    t.add(0, folder_entry(root, "a"), ctx, pending);
    // Index 1 is the folder "a" just added. Cutting the two characters of "/b" from the wanted
    // path gives its parent, so "/r/a/b" becomes "/r/a".
    t.add(1, folder_entry(want.substr(0, want.size() - 2), "b"), ctx, pending);
    // The root keeps its text as given, even a trailing slash, yet the paths below it get a single
    // separator.
    EXPECT_EQ(t.path(0), root);
    EXPECT_EQ(t.path(2), want);
    EXPECT_EQ(pending.back().path, want);
  }
}

}  // namespace
}  // namespace zelto_dup::tree
