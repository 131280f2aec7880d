/*
 * Runs the file operations beneath the executor on real folders: naming, removing, linking,
 * renaming, copying, moving and restoring. A typical test builds a tree with make_tree, runs one
 * operation and compares manifests or file contents. The same rules return throughout: an existing
 * entry is not replaced, a link is handled as a link and not followed, and a refused call leaves
 * the source where it was. Hold and temporary names are computed from the path alone, so tests can
 * predict them and plant stale ones.
 */
#include "zelto_fsops/ops.hpp"

#include "temp_dir.hpp"
#include "trees.hpp"
#include "zelto_fsops/op.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using namespace zelto_fsops;
using namespace zelto_fsops::ops;
using zelto_fsops::testing::make_tree;
using zelto_fsops::testing::manifest;
using zelto_fsops::testing::present;
using zelto_fsops::testing::read_file;
using zelto_fsops::testing::TempDir;
using zelto_fsops::testing::write_file;
namespace fs = std::filesystem;

TEST(Paths, HoldAndRenamedAndTemporaryNames) {
  // The hold folder sits in the source's own parent, with plan id and step number joined as
  // "pln_x-3", so two steps holding files of the same name do not collide.
  EXPECT_EQ(hold_path("/Users/u/Downloads/film.mkv", "pln_x", 3).value(),
            Path("/Users/u/Downloads/.zelto-hold/pln_x-3/film.mkv"));
  EXPECT_EQ(hold_path("/film.mkv", "pln_x", 0).value(), Path("/.zelto-hold/pln_x-0/film.mkv"));
  // The id becomes part of a folder name, so a slash or ".." could lead out of the hold folder.
  // The length limit is 128: 129 fails here and 128 passes below.
  for (const std::string& bad :
       std::vector<std::string>{"", "../x", "a/b", "pln x", std::string(129, 'a'), "p\xff"}) {
    EXPECT_FALSE(hold_path("/d/f", bad, 0)) << bad;
  }
  EXPECT_TRUE(hold_path("/d/f", std::string(128, 'a'), 0));

  struct Case {
    const char* src;
    const char* name;
    const char* want;
  };
  // The new name is joined to the source's parent. A trailing slash or "." is ignored, an absolute
  // name replaces the whole path, and a name with a slash goes deeper. "/a/.." has no last name to
  // swap, so the new one is appended after it.
  for (const Case& c : std::vector<Case>{{"/Users/user/a.txt", "b.txt", "/Users/user/b.txt"},
                                         {"/Users/user/docs/", "papers", "/Users/user/papers"},
                                         {"/a/b/.", "c", "/a/c"},
                                         {"/Users/user/a", "/tmp/x", "/tmp/x"},
                                         {"/d/a", "x/y", "/d/x/y"},
                                         {"a", "b", "b"},
                                         {"/", "n", "/n"},
                                         {"/a/..", "n", "/a/../n"}}) {
    EXPECT_EQ(renamed(c.src, c.name), Path(c.want)) << c.src << " " << c.name;
  }
  // Temporaries stay in the entry's own folder, so going through one is a rename within a single
  // directory.
  EXPECT_EQ(case_temp("/d/Photo.JPG"), Path("/d/.Photo.JPG.zelto-case"));
  EXPECT_EQ(restore_temp("/d/x"), Path("/d/.x.zelto-restore"));
  // Folding turns the backslash into a slash and lowers Ä as well as the ASCII letters.
  EXPECT_EQ(fold_name("/D\\Ä.JPG"), "/d/ä.jpg");
  EXPECT_TRUE(case_only("/d/Photo.JPG", "/d/photo.jpg"));
  // These two differ in slashes and not in case, which does not make a case-only rename.
  EXPECT_FALSE(case_only("/d//a/", "/d/a"));
}

TEST(Made, MissingParentsAndRemoval) {
  TempDir t;
  std::vector<Path> made;
  // The missing folders are listed outermost first and include the given path itself.
  missing_parents(t / "b/c", made);
  EXPECT_EQ(made, (std::vector<Path>{t / "b", t / "b/c"}));
  missing_parents(t.path().native() + "/b//c/", made);
  EXPECT_EQ(made.size(), 2u);  // the same folders spelled otherwise are not added again
  fs::create_directories(t / "b/c");
  write_file(t / "b/c/f", "x");
  // Removal has to run against the list's order: "b" can go only after "b/c" is gone. A folder
  // with something in it ends the attempt quietly.
  remove_made(made);
  EXPECT_TRUE(present(t / "b/c/f"));  // not empty: both stay, and nothing is reported
  fs::remove(t / "b/c/f");
  remove_made(made);
  EXPECT_FALSE(present(t / "b"));
}

TEST(Removals, RefuseWhatTheyShouldNotTouch) {
  TempDir t;
  write_file(t / "f", "x");
  fs::create_directories(t / "d/inner");
  EXPECT_EQ(remove_empty_dir(t / "f").error().message, "폴더가 아닙니다: " + (t / "f").native());
  EXPECT_FALSE(remove_empty_dir(t / "d"));  // not empty
  EXPECT_EQ(remove_link(t / "missing").error().code, ENOENT);
  EXPECT_FALSE(remove_link(t / "d"));
  EXPECT_TRUE(present(t / "d/inner"));
  // Only a link goes: a file the user put where one stood stays.
  EXPECT_EQ(remove_link(t / "f").error().message, "링크가 아닙니다: " + (t / "f").native());
  EXPECT_EQ(read_file(t / "f"), "x");

  // A link inside a tree is removed, never followed.
  write_file(t / "outside/keep", "keep");
  make_tree(t / "tree");
  // Following this link would delete the contents of "outside", which lies beyond the tree being
  // removed.
  fs::create_symlink(t / "outside", t / "tree/sub/to-outside");
  ASSERT_TRUE(remove_tree(t / "tree"));
  EXPECT_FALSE(present(t / "tree"));
  EXPECT_EQ(read_file(t / "outside/keep"), "keep");
  // Removing a tree that is already gone is reported, not taken as success.
  EXPECT_EQ(remove_tree(t / "tree").error().code, ENOENT);
}

TEST(Links, MakeLinkNeedsItsTarget) {
  TempDir t;
  write_file(t / "target", "x");
  // Both missing parents, "new" and "new/levels", are made on the way.
  ASSERT_TRUE(make_link(t / "new/levels/link", t / "target"));
  EXPECT_EQ(fs::read_symlink(t / "new/levels/link"), t / "target");
  EXPECT_TRUE(same_target(t / "new/levels/link", t / "target"));
  // The system would accept a dangling symlink, so the target's existence is checked by make_link
  // itself.
  EXPECT_EQ(make_link(t / "l2", t / "missing").error().code, ENOENT);
  EXPECT_FALSE(present(t / "l2"));
  // The target "new" exists by now, so the refusal comes from the occupied place alone.
  EXPECT_FALSE(make_link(t / "target", t / "new"));  // never replaces
}

TEST(Rename, NeverReplacesAndTakesCaseOnlyChangesThroughATemporaryName) {
  TempDir t;
  write_file(t / "a", "A");
  write_file(t / "b", "B");
  auto r = rename_checked(t / "a", t / "b");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::already_exists);
  EXPECT_EQ(r.error().message, "이미 있습니다: " + (t / "b").native());
  EXPECT_EQ(read_file(t / "b"), "B");

  write_file(t / "Photo.JPG", "p");
  ASSERT_TRUE(rename_checked(t / "Photo.JPG", t / "photo.jpg"));
  EXPECT_EQ(read_file(t / "photo.jpg"), "p");
  EXPECT_FALSE(present(t / "Photo.JPG"));
  EXPECT_FALSE(present(t / ".Photo.JPG.zelto-case"));

  // The temporary is named after the current spelling, so this leftover stands exactly where the
  // rename to "PHOTO.jpg" must pass. The rename stops before touching the source.
  write_file(t / ".photo.jpg.zelto-case", "stale");
  r = rename_checked(t / "photo.jpg", t / "PHOTO.jpg");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message,
            "임시 이름이 이미 있습니다: " + (t / ".photo.jpg.zelto-case").native());
  EXPECT_EQ(read_file(t / "photo.jpg"), "p");

  // Two hard links differing in case are two listed names: another entry, so refused.
  write_file(t / "x.txt", "x");
  fs::create_hard_link(t / "x.txt", t / "X.TXT");
  // Both names share one inode, so comparing inodes would call them the same entry. POSIX rename
  // between two hard links of one file reports success and does nothing, which would pass for a
  // finished rename.
  EXPECT_FALSE(same_entry(t / "x.txt", t / "X.TXT"));
  EXPECT_FALSE(rename_checked(t / "x.txt", t / "X.TXT"));
}

// A name of 255 bytes leaves no room for a prefix and suffix: its temporaries are named by a
// hash instead, one per spelling, and a case-only rename of it goes through one and back.
TEST(Rename, TemporaryNamesOfTheLongestNamesFit) {
  TempDir t;
  // 251 letters and a 4-byte extension make 255 bytes. The usual form would add a dot and the 11
  // bytes of ".zelto-case", giving 267, more than a name may have.
  const std::string upper = std::string(251, 'N') + ".TXT";
  const std::string lower = std::string(251, 'n') + ".txt";
  for (const auto& temp : {case_temp(t / upper), restore_temp(t / upper), move_temp(t / upper)}) {
    EXPECT_LE(temp.filename().native().size(), 255u) << temp;
    EXPECT_EQ(temp.parent_path(), t.path());
    EXPECT_TRUE(temp.filename().native().starts_with(".zelto-")) << temp;
  }
  // The hash covers the exact spelling and the kind of temporary; otherwise upper and lower case,
  // or a case change and a restore, would share one name.
  EXPECT_NE(case_temp(t / upper), case_temp(t / lower));
  EXPECT_NE(case_temp(t / upper), restore_temp(t / upper));
  EXPECT_EQ(case_temp(t / "short.txt"), t / ".short.txt.zelto-case");  // the usual form

  write_file(t / upper, "long");
  ASSERT_TRUE(rename_checked(t / upper, t / lower));
  EXPECT_EQ(read_file(t / lower), "long");
  ASSERT_TRUE(rename_checked(t / lower, t / upper));
  EXPECT_EQ(read_file(t / upper), "long");
  // One entry left means neither rename left its temporary behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path()), fs::directory_iterator()), 1);
}

TEST(Copy, CopiesTreesWithoutFollowingOrReplacing) {
  TempDir t;
  make_tree(t / "src");
  CopyLog log;
  ASSERT_TRUE(copy_tree(t / "src", t / "dst", log));
  EXPECT_EQ(manifest(t / "dst"), manifest(t / "src"));
  // The log holds what was created, by kind: four files, two links and three folders. The root
  // folder comes first because a folder must exist before its contents.
  EXPECT_EQ(log.files.size(), 4u);
  EXPECT_EQ(log.links.size(), 2u);
  EXPECT_EQ(log.folders.front().src, t / "src");
  EXPECT_EQ(log.folders.size(), 3u);

  // An existing file at the destination is never replaced.
  write_file(t / "other/a.txt", "mine");
  CopyLog again;
  auto r = copy_tree(t / "src/a.txt", t / "other/a.txt", again);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::already_exists);
  EXPECT_EQ(read_file(t / "other/a.txt"), "mine");

  EXPECT_TRUE(copy_verified(t / "src", t / "dst2").ok());
  EXPECT_TRUE(copy_verified(t / "src/sub/empty", t / "dst3").ok());  // nothing to compare
  EXPECT_EQ(copy_verified(t / "none", t / "dst4").error.code, ENOENT);
}

TEST(Copy, SpecialFilesFailBeforeAnythingIsCreated) {
  TempDir t;
  make_tree(t / "src");
  // The pipe sits one level down, so the tree has to be examined before the destination is
  // created. Opening a FIFO to copy it could also block until a writer appears.
  ASSERT_EQ(::mkfifo((t / "src/sub/pipe").c_str(), 0600), 0);
  CopyLog log;
  auto r = copy_tree(t / "src", t / "dst", log);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "복사할 수 없는 항목입니다: " + (t / "src/sub/pipe").native());
  EXPECT_FALSE(present(t / "dst"));
  // Within one volume a move is a rename, FIFO and all.
  EXPECT_TRUE(move_path(t / "src", t / "dst").ok());
  EXPECT_TRUE(present(t / "dst/sub/pipe"));
}

// A walk that recursed once per level would use stack in proportion to the depth. The 400 levels
// add 800 bytes to the path, well below Linux's limit of 4096.
TEST(Copy, DeepTreesCostNoStack) {
  TempDir t;
  std::string deep = (t / "src").native();
  ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
  for (int i = 0; i < 400; ++i) {
    deep += "/d";
    ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
  }
  write_file(deep + "/f", "bottom");
  CopyLog log;
  ASSERT_TRUE(copy_tree(t / "src", t / "dst", log));
  // The 400 nested folders and "src" itself.
  EXPECT_EQ(log.folders.size(), 401u);
  // The source must be gone first, so that the restore below has to rebuild the whole tree.
  ASSERT_TRUE(remove_tree(t / "src"));
  EXPECT_FALSE(present(t / "src"));
  EXPECT_TRUE(restore_verified(t / "dst", t / "src"));
  // Again 401, but made up differently: 400 folders and the file "f", without the root.
  EXPECT_EQ(manifest(t / "src").size(), 401u);
}

// /dev/shm is another file system than /tmp, so a move between them copies, verifies and
// removes.
TEST(Move, AcrossFileSystemsRemovesExactlyWhatWasCopied) {
  if (::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no /dev/shm";
  TempDir shm("/dev/shm");
  TempDir t;
  make_tree(shm / "src");
  // Taken beforehand, since the move leaves no source to compare with.
  const auto before = manifest(shm / "src");
  ASSERT_TRUE(move_path(shm / "src", t / "new/dst").ok());
  EXPECT_EQ(manifest(t / "new/dst"), before);
  EXPECT_FALSE(present(shm / "src"));

  write_file(shm / "one", "1");
  ASSERT_TRUE(move_path(shm / "one", t / "one").ok());
  EXPECT_FALSE(present(shm / "one"));
  // The link's target does not exist, so this move works only if the link is recreated from its
  // text.
  fs::create_symlink("anything", shm / "lnk");
  ASSERT_TRUE(move_path(shm / "lnk", t / "lnk").ok());
  EXPECT_EQ(fs::read_symlink(t / "lnk"), Path("anything"));
  EXPECT_FALSE(present(shm / "lnk"));

  write_file(shm / "taken", "t");
  write_file(t / "taken", "mine");
  // With the destination taken, neither side changes: the source may be removed only after a
  // verified copy.
  EXPECT_FALSE(move_path(shm / "taken", t / "taken").ok());
  EXPECT_EQ(read_file(t / "taken"), "mine");
  EXPECT_TRUE(present(shm / "taken"));
}

TEST(Restore, CompletesWithoutTouchingWhatIsThere) {
  TempDir t;
  make_tree(t / "full");
  // A file already there is kept even though its content differs from the full tree; the restore
  // fills only gaps.
  write_file(t / "part/a.txt", "changed");
  ASSERT_TRUE(restore_verified(t / "full", t / "part"));
  EXPECT_EQ(read_file(t / "part/a.txt"), "changed");
  EXPECT_EQ(read_file(t / "part/sub/b.bin"), std::string(200000, 'b'));
  EXPECT_TRUE(present(t / "part/sub/empty"));
  EXPECT_EQ(fs::read_symlink(t / "part/sub/to-a"), Path("../a.txt"));
  EXPECT_EQ(fs::read_symlink(t / "part/dangling"), Path("/nowhere/at/all"));
  struct stat st {};
  ASSERT_EQ(::lstat((t / "part/sub").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // a private folder comes back private
  // A file is filled in under its temporary name, and none may remain after success.
  EXPECT_FALSE(present(t / "part/sub/.zero.zelto-restore"));

  make_tree(t / "full2");
  write_file(t / "part2/sub", "a file where a folder was");
  auto r = restore_verified(t / "full2", t / "part2");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "폴더 자리에 다른 것이 있습니다: " + (t / "part2/sub").native());
  EXPECT_EQ(restore_verified(t / "none", t / "x").error().code, ENOENT);
}

TEST(Primitives, NulBytesFailEveryCall) {
  // The explicit length of 8 keeps the byte after the NUL; without it the string would end at
  // "/tmp/a".
  const Path bad(std::string("/tmp/a\0b", 8));
  const Path ok("/tmp");
  CopyLog log;
  // A C call would stop at the NUL and act on the shorter path. The NUL appears as source and as
  // destination, and since "/tmp" is real, the check must come before any change. verify_error
  // brings the copy and move results to the same type as the others.
  const std::vector<std::function<std::optional<Error>()>> calls = {
      [&] { return remove_empty_dir(bad).error(); },
      [&] { return remove_link(bad).error(); },
      [&] { return remove_tree(bad).error(); },
      [&] { return make_link(bad, ok).error(); },
      [&] { return rename_checked(ok, bad).error(); },
      [&] { return copy_tree(bad, ok, log).error(); },
      [&] { return file_digest(bad).error(); },
      [&] { return verify_error(copy_verified(bad, ok)); },
      [&] { return verify_error(move_path(ok, bad)); },
      [&] { return restore_verified(bad, ok).error(); },
  };
  for (const auto& call : calls) EXPECT_EQ(call()->message, kNulInPath);
}

}  // namespace
