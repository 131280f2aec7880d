/*
 * Tests how a TreeScan turns visited entries into nodes and totals, without reading a disk.
 * Entries are made by hand, or by entry_from out of an invented file status, and passed to visit
 * with parents before their contents. The queue is checked on the scan itself, before finish
 * consumes it and returns the nodes with their totals added up.
 */
#include "zelto_scan/tree.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto_scan {
namespace {

Entry file(std::string_view folder, std::string_view name, std::uint64_t size, std::uint16_t depth,
           std::optional<std::uint64_t> modified = std::nullopt) {
  Entry e;
  e.folder = folder;
  e.name = name;
  e.size = size;
  e.depth = depth;
  e.modified = modified;
  return e;
}

Entry folder(std::string_view in, std::string_view name, std::uint16_t depth) {
  Entry e;
  e.folder = in;
  e.name = name;
  e.depth = depth;
  e.is_dir = true;
  return e;
}

TEST(Tree, EmptyRootIsOneNode) {
  auto s = TreeScan::create("/r/", {});
  EXPECT_EQ(s.root, "/r");
  auto f = finish(std::move(s));
  ASSERT_EQ(f.nodes.size(), 1u);
  EXPECT_EQ(f.nodes[0].path, "/r");
  EXPECT_FALSE(f.nodes[0].parent);
  EXPECT_TRUE(f.nodes[0].children.empty());
  EXPECT_EQ(f.nodes[0].total_bytes, 0u);
  // The root has a node but does not count as a folder, so even dirs stays 0.
  EXPECT_EQ(f.dirs + f.files + f.bytes + f.errors, 0u);
}

// Folders below node_depth are listed by their noded parent; their files count there.
TEST(Tree, DeepEntriesCountIntoNearestNode) {
  ScanOptions o;
  o.node_depth = 4;
  auto s = TreeScan::create("/r", o);
  std::vector<std::string> dirs = {"/r"};
  for (int d = 1; d <= 6; ++d) {
    s.visit(folder(dirs.back(), "d" + std::to_string(d), static_cast<std::uint16_t>(d)), true);
    dirs.push_back(dirs.back() + "/d" + std::to_string(d));
  }
  // This file lies in d6, two levels below the last node, d4. Its 700 bytes and the 5 of near.txt
  // make 705 for d4, and top.txt brings the root to 706.
  s.visit(file(dirs[6], "deep.mkv", 700, 7, 1000), true);
  s.visit(file(dirs[4], "near.txt", 5, 5, 500), true);
  s.visit(file("/r", "top.txt", 1, 1, 2000), true);
  EXPECT_EQ(s.walk.queue.size(), 7u);  // the root and the six folders

  auto f = finish(std::move(s));
  ASSERT_EQ(f.nodes.size(), 5u);  // depths 0..4
  const DirNode& d4 = f.nodes[4];
  EXPECT_EQ(d4.path, "/r/d1/d2/d3/d4");
  EXPECT_EQ(d4.files, 2u);
  EXPECT_EQ(d4.bytes, 705u);
  EXPECT_EQ(d4.newest, 1000u);
  // d6 and deep.mkv are missing here although they are counted, because the folders that hold them
  // have no node.
  ASSERT_EQ(d4.children.size(), 2u);
  EXPECT_EQ(d4.children[0], (Child{"d5", true}));
  EXPECT_EQ(d4.children[1], (Child{"near.txt", false}));
  ASSERT_EQ(d4.kinds.size(), 2u);
  EXPECT_EQ(d4.kinds.entries()[0].kind, kind::Kind::video);
  EXPECT_EQ(f.nodes[0].total_bytes, 706u);
  EXPECT_EQ(f.nodes[0].newest, 2000u);
  EXPECT_EQ(f.nodes[1].newest, 1000u);
  EXPECT_EQ(f.nodes[1].total_bytes, 705u);
  EXPECT_EQ(f.dirs, 6u);
  EXPECT_EQ(f.files, 3u);
}

TEST(Tree, MaxDepthAndRefusedFoldersAreNotQueued) {
  ScanOptions o;
  o.max_depth = 2;
  auto s = TreeScan::create("/r", o);
  // Drops the root that create has queued, leaving just what visit adds.
  s.walk.queue.clear();
  s.visit(folder("/r", "a", 1), true);
  // Its depth equals max_depth, so it is counted and gets a node, but its contents are not read.
  s.visit(folder("/r/a", "b", 2), true);
  // The false alone keeps this one out of the queue; its depth would allow it.
  s.visit(folder("/r", "seen", 1), false);
  ASSERT_EQ(s.walk.queue.size(), 1u);
  EXPECT_EQ(s.walk.queue[0], (QueuedFolder{"/r/a", 1}));
  EXPECT_EQ(s.walk.dirs, 3u);
  EXPECT_EQ(s.tree.nodes.size(), 4u);  // a folder not read still has its node
}

TEST(EntryFrom, TypesSizesAndTimes) {
  FileStatus reg{S_IFREG | 0644, 42, 1700000000, 5, true};
  auto e = entry_from("/r", "f", S_IFREG, &reg, 1);
  EXPECT_FALSE(e.is_dir);
  EXPECT_EQ(e.size, 42u);
  EXPECT_EQ(e.modified, 1700000000u);
  EXPECT_EQ(e.path(), "/r/f");

  // A time before 1970 does not fit the unsigned field and is left unset, not wrapped to a huge
  // value.
  FileStatus old{S_IFREG | 0644, 1, -5, 0, true};
  EXPECT_FALSE(entry_from("/r", "f", S_IFREG, &old, 1).modified);

  FileStatus link{S_IFLNK | 0777, 4, 10, 0, true};
  auto l = entry_from("/r", "l", S_IFLNK, &link, 1);
  EXPECT_TRUE(l.is_link);
  EXPECT_FALSE(l.is_dir);
  // The 4 bytes in the status belong to the link itself and do not count.
  EXPECT_EQ(l.size, 0u);

  FileStatus dir{S_IFDIR | 0755, 4096, 10, 0, true};
  auto d = entry_from("/r", "d", S_IFDIR, &dir, 1);
  EXPECT_TRUE(d.is_dir);
  EXPECT_EQ(d.size, 0u);
  // Without a status the entry is still made, with size 0.
  EXPECT_EQ(entry_from("/r", "x", S_IFREG, nullptr, 1).size, 0u);
}

TEST(Tree, LinksCountAsInfoWhateverTheirName) {
  auto s = TreeScan::create("/r", {});
  FileStatus link{S_IFLNK | 0777, 4, 10, 0, true};
  s.visit(entry_from("/r", "movie.mkv", S_IFLNK, &link, 1), true);
  auto f = finish(std::move(s));
  ASSERT_EQ(f.nodes[0].kinds.size(), 1u);
  // One file of 0 bytes under info: being a link outweighs the video extension.
  EXPECT_EQ(f.nodes[0].kinds.entries()[0], (kind::KindStat{kind::Kind::info, 1, 0}));
  EXPECT_EQ(f.nodes[0].children[0], (Child{"movie.mkv", false}));
}

TEST(ChildList, ReplacesInvalidUtf8AndKeepsOrder) {
  ChildList c;
  c.push_back("a", true);
  c.push_back("b\xff", false);
  c.push_back("", false);
  c.push_back("line\nbreak", false);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0], (Child{"a", true}));
  // The single bad byte becomes the three bytes of U+FFFD, so this name grows from 2 bytes to 4.
  EXPECT_EQ(c[1], (Child{"b\xEF\xBF\xBD", false}));
  EXPECT_EQ(c[2], (Child{"", false}));
  EXPECT_EQ(c[3], (Child{"line\nbreak", false}));
  std::size_t n = 0;
  for (Child ch : c) n += ch.name.size();
  // The empty name adds 0 but still takes a place in the list, and the line break does not split
  // its name.
  EXPECT_EQ(n, 1u + 4u + 10u);
}

}  // namespace
}  // namespace zelto_scan
