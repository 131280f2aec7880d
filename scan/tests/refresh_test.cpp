/*
 * Checks that refreshing a stored node list from a list of changed paths gives what a fresh scan
 * would, while reading only the folders concerned. Most tests build the same small tree, scan it,
 * change it on disk, call refresh with the old nodes and compare through shape(), which does not
 * depend on node order. The scan has to come before the change, or there would be nothing to
 * refresh. Other tests pin the cases where the result differs from a fresh scan on purpose, and
 * those where refresh fails.
 */
#include "zelto_scan/refresh.hpp"

#include "fixture.hpp"
#include "zelto_scan/walk.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace zelto_scan {
namespace {

using testing::make_dir;
using testing::TempDir;
using testing::write_file;

std::vector<DirNode> scan(const std::string& root) {
  Walker w(1);
  auto s = TreeScan::create(root, ScanOptions{{}, std::nullopt, kNodeDepth});
  auto r = w.run(s);
  // EXPECT, since an ASSERT cannot be used in a function that returns a value. The run must
  // succeed and also report true.
  EXPECT_TRUE(r && *r);
  return finish(std::move(s)).nodes;
}

// A node list by path, so that a refreshed list compares with a fresh scan whatever the
// order its spliced subtrees come in.
struct Shape {
  // The parent is kept as a path: an index would change with the order of the nodes.
  std::string parent;
  std::set<std::pair<std::string, bool>> children;
  kind::Mix kinds;
  std::uint64_t files = 0, bytes = 0, total = 0;
  std::uint16_t depth = 0;
  std::optional<std::uint64_t> newest;
  bool operator==(const Shape&) const = default;
};

std::map<std::string, Shape> shape(const std::vector<DirNode>& nodes) {
  std::map<std::string, Shape> out;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto& n = nodes[i];
    if (i > 0) {
      // A parent's index must be lower than its child's, so one forward pass over the list meets
      // each folder after its parent. Node 0 starts the list and is exempt.
      EXPECT_TRUE(n.parent && *n.parent < i) << n.path;  // parents first
    }
    Shape s;
    if (n.parent) s.parent = nodes[*n.parent].path;
    for (const auto c : n.children) s.children.emplace(std::string(c.name), c.is_dir);
    s.kinds = n.kinds;
    s.files = n.files;
    s.bytes = n.bytes;
    s.total = n.total_bytes;
    s.depth = n.depth;
    s.newest = n.newest;
    out[n.path] = s;
  }
  return out;
}

// build() gives its files the time 1'000'000 and the cases below use later ones, so there the
// newest time of a folder can only rise and a kept value still agrees with a fresh scan.
void touch_at(const std::string& path, long when) {
  write_file(path, 10);
  struct timespec t[2] = {{when, 0}, {when, 0}};
  // The time is set after the file is written, because writing would set it to now. A failed
  // ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), t, AT_SYMLINK_NOFOLLOW), 0);
}

// root/a/b/c/d/e with files at every level, a sibling s with its own subtree.
void build(const TempDir& t) {
  // Parents come before their children, since make_dir creates one level and fails without the
  // parent.
  for (const char* d : {"a", "a/b", "a/b/c", "a/b/c/d", "a/b/c/d/e", "s", "s/x", "s/y"})
    make_dir(t / d);
  for (const char* f : {"top.txt", "a/1.mp3", "a/b/2.jpg", "a/b/c/3.mkv", "a/b/c/d/4.txt",
                        "a/b/c/d/e/5.txt", "s/x/6.doc", "s/y/7.doc"})
    touch_at(t / f, 1'000'000);
}

struct Case {
  const char* name;
  std::function<void(const TempDir&)> change;
  std::vector<std::string> changed;  // relative to the root
};

TEST(Refresh, MatchesAFreshScanAfterEachKindOfChange) {
  const std::vector<Case> cases = {
      {"file created at depth 2",
       [](const TempDir& t) { touch_at(t / "a/b/new.flac", 2'000'000); },
       {"a/b/new.flac"}},
      {"stored folder removed",
       [](const TempDir& t) { std::system(("rm -r '" + t / "a/b/c" + "'").c_str()); },
       {"a/b/c"}},
      {"stored folder grew inside (itself reported)",
       [](const TempDir& t) {
         // Only s/x is reported, not what is new inside it. Reading just its parent s and keeping
         // the stored s/x would miss more/m.png.
         make_dir(t / "s/x/more");
         touch_at(t / "s/x/more/m.png", 3'000'000);
       },
       {"s/x"}},
      {"sub-folder renamed",
       [](const TempDir& t) { ASSERT_EQ(::rename((t / "s/y").c_str(), (t / "s/z").c_str()), 0); },
       {"s/y", "s/z"}},
      {"deep change below the node depth",
       [](const TempDir& t) { touch_at(t / "a/b/c/d/e/deeper.txt", 2'500'000); },
       {"a/b/c/d/e/deeper.txt"}},
      {"changes in a folder and in its sub-folder",
       [](const TempDir& t) {
         touch_at(t / "a/n1.txt", 1'500'000);
         touch_at(t / "a/b/n2.txt", 1'600'000);
       },
       {"a/n1.txt", "a/b/n2.txt"}},
      {"new folder with a subtree at the root",
       [](const TempDir& t) {
         for (const char* d : {"p", "p/q", "p/q/r", "p/q/r/s", "p/q/r/s/t"}) make_dir(t / d);
         touch_at(t / "p/q/r/s/t/deep.bin", 1'700'000);
       },
       {"p"}},
      {"changes in every stored folder at once, new sub-folders in several",
       [](const TempDir& t) {
         // The new sub-folders are not reported; each is found only because many.txt beside it has
         // the folder read again. The last path in the list, a/b/c/d/e/none, does not exist and
         // must do no harm.
         for (const char* d : {"a", "a/b", "a/b/c", "a/b/c/d", "s", "s/x", "s/y"}) {
           touch_at(t / d + "/many.txt", 1'900'000);
           make_dir(t / d + "/new");
           touch_at(t / d + "/new/inside.txt", 1'950'000);
         }
       },
       {"a/many.txt", "a/b/many.txt", "a/b/c/many.txt", "a/b/c/d/many.txt", "s/many.txt",
        "s/x/many.txt", "s/y/many.txt", "a/b/c/d/e/none"}},
      {"stored folder replaced by a file",
       [](const TempDir& t) {
         // The one reported path lies in a folder that is now a file, so s itself has to be read
         // again for the result to show that file.
         std::system(("rm -r '" + t / "s/x" + "'").c_str());
         touch_at(t / "s/x", 1'800'000);
       },
       {"s/x/6.doc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    build(t);
    const auto before = scan(t.path());
    c.change(t);
    std::vector<std::string> changed;
    for (const auto& rel : c.changed) changed.push_back(t / rel);
    auto got = refresh::refresh(before, kNodeDepth, {}, changed);
    ASSERT_TRUE(got.has_value()) << got.error().message();
    // The second scan runs after the change and is the reference for every field in Shape.
    EXPECT_EQ(shape(got->nodes), shape(scan(t.path())));
  }
}

TEST(Refresh, ReadsOnlyTheFolderHoldingTheChange) {
  TempDir t;
  build(t);
  const auto before = scan(t.path());
  // Not reported: a refresh that kept the stored subtree still shows the old count.
  touch_at(t / "a/b/c/unreported.txt", 1'000'000);
  touch_at(t / "a/b/reported.txt", 1'000'000);
  auto got = refresh::refresh(before, kNodeDepth, {}, {t / "a/b/reported.txt"});
  ASSERT_TRUE(got.has_value());
  // a/b holds 2.jpg, reported.txt and the folder c.
  EXPECT_EQ(got->files, 2u);
  // Only a/b is read: c counts as one sub-folder here, but its own entries are not counted.
  EXPECT_EQ(got->dirs, 1u);
  const auto s = shape(got->nodes);
  EXPECT_EQ(s.at(t / "a/b").files, 2u);
  // Just 3.mkv: unreported.txt is on disk, but the stored count stands.
  EXPECT_EQ(s.at(t / "a/b/c").files, 1u);
  // The eight files from build() and reported.txt make 90, so the new bytes were carried up to the
  // root.
  EXPECT_EQ(s.at(t.path()).total, 90u);  // nine files of 10 bytes, one of them not seen
}

TEST(Refresh, LeavesTheListAsItWasWhenNothingUnderTheRootChanged) {
  TempDir t;
  build(t);
  auto before = scan(t.path());
  const auto expect = shape(before);
  TempDir other;
  // Nothing changed, a folder elsewhere, a path that shares the root's text but not its last
  // component, and a path above the root: none of them may cause a read.
  const std::vector<std::vector<std::string>> lists = {
      {}, {other.path()}, {t.path() + "-sibling/x"}, {"/"}};
  for (const auto& changed : lists) {
    auto got = refresh::refresh(before, kNodeDepth, {}, changed);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(shape(got->nodes), expect);
    EXPECT_EQ(got->files + got->dirs, 0u);
  }
  // The root gone: nothing to read again, nothing fails.
  std::system(("rm -r '" + t.path() + "'/*").c_str());
  ASSERT_EQ(::rmdir(t.path().c_str()), 0);
  // Both a path below the missing root and the root itself are reported; the stored nodes come
  // back as they were.
  auto gone = refresh::refresh(before, kNodeDepth, {}, {t / "a/1.mp3", t.path()});
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(shape(gone->nodes), expect);
  // The folder exists again, so the empty result below comes from the empty node list and not from
  // a missing path.
  ASSERT_EQ(::mkdir(t.path().c_str(), 0755), 0);
  EXPECT_TRUE(refresh::refresh({}, kNodeDepth, {}, {t.path()})->nodes.empty());
}

TEST(Refresh, NeverLowersTheNewestTimeOfAFolderItDidNotRead) {
  TempDir t;
  build(t);
  touch_at(t / "a/b/c/d/e/newest.txt", 9'000'000);
  const auto before = scan(t.path());
  ASSERT_EQ(::unlink((t / "a/b/c/d/e/newest.txt").c_str()), 0);
  auto got = refresh::refresh(before, kNodeDepth, {}, {t / "a/b/c/d/e/newest.txt"});
  ASSERT_TRUE(got.has_value());
  const auto s = shape(got->nodes);
  // The folder e has no node of its own, so its files count in d, and the change in e has d read
  // again. With newest.txt gone, the time falls back to that of 4.txt and 5.txt.
  EXPECT_EQ(s.at(t / "a/b/c/d").newest, 1'000'000u);  // read again
  // c was not read, so its time stays although the file that gave it is gone; a fresh scan would
  // show 1'000'000.
  EXPECT_EQ(s.at(t / "a/b/c").newest, 9'000'000u);    // kept
  EXPECT_EQ(s.at(t / "a/b/c/d").total, 20u);
}

TEST(Refresh, SkipsExcludedEntriesAndFailsWhenTheFolderCannotBeRead) {
  TempDir t;
  build(t);
  const auto before = scan(t.path());
  make_dir(t / "a/skip");
  touch_at(t / "a/skip/big", 1'000'000);
  touch_at(t / "a/kept", 1'000'000);
  // The excluded folder is reported as changed too, and still must not appear.
  auto got = refresh::refresh(before, kNodeDepth, {t / "a/skip"}, {t / "a/kept", t / "a/skip"});
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(shape(got->nodes).contains(t / "a/skip"));
  // 1.mp3 and kept.
  EXPECT_EQ(shape(got->nodes).at(t / "a").files, 2u);

  // A folder the walk may not read: here one on a virtual file system.
  DirNode proc;
  proc.path = "/proc/sys";
  auto refused = refresh::refresh({proc}, kNodeDepth, {}, {"/proc/sys/kernel"});
  EXPECT_FALSE(refused.has_value());

  // The skip ends the test, so the checks that hold for root as well come before it.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any folder";
  ASSERT_EQ(::chmod((t / "s").c_str(), 0), 0);
  // The file s/new does not exist; reporting it makes refresh read s, which now has no
  // permissions.
  auto failed = refresh::refresh(before, kNodeDepth, {}, {t / "s/new"});
  ::chmod((t / "s").c_str(), 0755);
  // The mode of s is restored before this check, which may leave the test, so that the temporary
  // folder can still be removed.
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), std::errc::permission_denied);
}

TEST(Refresh, PathKeysDropOnlyTrailingSlashes) {
  EXPECT_EQ(refresh::path_key("/a/b//"), "/a/b");
  // The root keeps its one slash and does not become an empty key.
  EXPECT_EQ(refresh::path_key("///"), "/");
  // A backslash is an ordinary character in a name here, not a separator, so it stays.
  EXPECT_EQ(refresh::path_key("/a\\"), "/a\\");
}

}  // namespace
}  // namespace zelto_scan
