/*
 * Exercises the judging of a folder tree from its deepest level upwards, first in parts and then
 * as a whole. Hand-made DirNode lists, whose parents are indexes into the same list, go through
 * depth sorting, Context::prepare and classify_tree. The threading is tested apart from the
 * classifier: run_levels gets small callbacks that record which thread judged a position, what was
 * applied and what progress was reported. The last test ties both together by comparing a
 * one-worker pass with a seven-worker pass over the same tree.
 */
#include "zelto_affinity/tree.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>

namespace zelto_affinity::tree {
namespace {

using zelto_scan::DirNode;
using zelto_scan::kind::Kind;

// Builds one scan record without touching the disk. Files feed the child list, the kind totals and
// the counters, so `files` and `bytes` cover only what lies directly in the folder. Names in
// `folders` are merely listed as children: a test that wants such a folder judged must add a node
// for it, with `parent` set to this one's index.
DirNode node(std::string path, std::optional<std::size_t> parent, std::uint16_t depth,
             std::vector<std::pair<std::string, std::uint64_t>> files = {},
             std::vector<std::string> folders = {}) {
  DirNode n;
  n.path = std::move(path);
  n.parent = parent;
  n.depth = depth;
  for (const auto& [name, size] : files) {
    n.children.push_back(name, false);
    n.kinds.add(zelto_scan::kind::of(name, size), size);
    n.files += 1;
    n.bytes += size;
  }
  for (const auto& f : folders) n.children.push_back(f, true);
  return n;
}

// The classifier is built on the first call and shared by the tests after that; being const, it
// carries no changes from one test to the next.
const score::Classifier& builtin() {
  static const score::Classifier c(map::AffinityMap::builtin());
  return c;
}

TEST(TreeTest, DepthOrderIsDeepestFirstAndStable) {
  std::vector<DirNode> nodes;
  for (std::uint16_t d : {0, 1, 2, 1, 2}) nodes.push_back(node("/x", std::nullopt, d));
  std::vector<std::size_t> order(5);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Depths by index are 0, 1, 2, 1, 2, so the two folders at depth 2 come first as 2, 4, then 1,
  // 3, then the root. Equal depths keep their index order, which keeps the order of results
  // predictable.
  sort_by_depth(order, nodes);
  EXPECT_EQ(order, (std::vector<std::size_t>{2, 4, 1, 3, 0}));
}

TEST(TreeTest, WorkerCountLeavesOneProcessorAndStaysWithinOneToEight) {
  const std::vector<std::pair<long, std::size_t>> cases = {{-1, 1}, {0, 1}, {1, 1}, {2, 1},
                                                           {4, 3},  {9, 8}, {64, 8}};
  for (const auto& [online, want] : cases) EXPECT_EQ(workers_for(online), want) << online;
  // The real processor count differs between machines, so only the range can be checked here.
  EXPECT_GE(worker_count(), 1u);
  EXPECT_LE(worker_count(), kMaxWorkers);
}

TEST(TreeTest, PrepareAttachesChildrenButNotVersionControlOrSystemFolders) {
  std::vector<DirNode> nodes;
  // "usr" is listed as a child but has no node, so it can never appear among the attached indexes.
  // ".Git" does have one, at index 2, and its capital letter shows that case does not save it from
  // being left out.
  nodes.push_back(node("/home/a", std::nullopt, 0, {{"notes.txt", 10}}, {"src", ".Git", "usr"}));
  nodes.push_back(node("/home/a/src", 0, 1, {{"main.cpp", 100}}));
  nodes.push_back(node("/home/a/.Git", 0, 1, {{"pack.idx", 5000}}));
  nodes.push_back(node("/home/a/src/lib", 1, 2, {{"x.cpp", 7}, {"y.cpp", 3}}));
  // A root that is itself a system path: its system child stays attached.
  nodes.push_back(node("/usr", std::nullopt, 0));
  const Context ctx = Context::prepare(builtin(), nodes);
  EXPECT_EQ(ctx.children[0], (std::vector<std::size_t>{1}));
  EXPECT_EQ(ctx.children[1], (std::vector<std::size_t>{3}));
  EXPECT_TRUE(ctx.children[2].empty());

  std::uint64_t files = 0, bytes = 0;
  // The subtree total has to reach two levels down: 10 + 100 + 7 + 3 = 120 bytes in 4 files, the
  // last two coming from /home/a/src/lib by way of src.
  for (const auto& s : ctx.subtree[0].entries()) {
    files += s.files;
    bytes += s.bytes;
  }
  EXPECT_EQ(files, 4u);
  EXPECT_EQ(bytes, 120u);  // notes, main, x, y; the .Git pack is left out
  // Own kinds stay first, in their order; the code kind is merged once.
  ASSERT_EQ(ctx.subtree[0].size(), 2u);
  EXPECT_EQ(ctx.subtree[0].entries()[0].kind, Kind::text);
  EXPECT_EQ(ctx.subtree[0].entries()[1].kind, Kind::code);
  EXPECT_EQ(ctx.subtree[0].entries()[1].files, 3u);
}

TEST(TreeTest, SystemFolderUnderUserFolderIsNotAttached) {
  std::vector<DirNode> nodes;
  nodes.push_back(node("/", std::nullopt, 0, {}, {"usr", "home"}));
  nodes.push_back(node("/usr", 0, 1, {{"a.so", 10}}, {"lib"}));
  nodes.push_back(node("/home", 0, 1));
  nodes.push_back(node("/usr/lib", 1, 2, {{"b.so", 10}}));
  const Context ctx = Context::prepare(builtin(), nodes);
  // "/" matches no system pattern, "/usr" does: /usr hangs loose; /usr/lib stays under /usr.
  EXPECT_EQ(ctx.children[0], (std::vector<std::size_t>{2}));
  EXPECT_EQ(ctx.children[1], (std::vector<std::size_t>{3}));
}

TEST(TreeTest, OnlyRootIsOneBatchWithOneProgressCall) {
  std::vector<DirNode> nodes{node("/r", std::nullopt, 0, {{"a.mp3", 5}})};
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  // Eight workers are offered for a single folder, yet progress is reported once, as 1 done of 1.
  auto verdicts = builtin().classify_tree(
      nodes, [&](std::uint64_t d, std::uint64_t t) { calls.emplace_back(d, t); }, 8);
  ASSERT_TRUE(verdicts.has_value());
  EXPECT_EQ(verdicts->size(), 1u);
  EXPECT_EQ(calls, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 1}}));
}

TEST(TreeTest, EmptyNodeListGivesNoVerdicts) {
  auto verdicts = builtin().classify_tree({}, nullptr, 4);
  ASSERT_TRUE(verdicts.has_value());
  EXPECT_TRUE(verdicts->empty());
}

// Records which thread judged each position of a flat level of `n` folders.
struct LevelRun {
  std::vector<std::thread::id> by;
  std::vector<std::uint64_t> batches;
  std::vector<std::size_t> applied;
};

LevelRun run_flat(std::size_t n, std::size_t workers) {
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::vector<std::uint16_t> depth(n, 3);
  LevelRun out;
  // Sized before the run because workers write to it at the same time: with a slot per position no
  // lock is needed, whereas growing the vector from several threads would be a data race.
  // `applied` and `batches` do grow without a lock, so this recording relies on the apply and
  // progress callbacks not overlapping.
  out.by.resize(n);
  run_levels(
      order, depth, workers,
      [&](std::size_t i) {
        out.by[i] = std::this_thread::get_id();
        return FolderResult{i, {}, {}};
      },
      [&](FolderResult&& r) { out.applied.push_back(r.index); },
      [&](std::uint64_t done) { out.batches.push_back(done); });
  return out;
}

TEST(TreeTest, LevelsSplitIntoBatchesAndPieces) {
  const auto self = std::this_thread::get_id();
  {
    // 300 folders, three workers: three pieces of 100 on three other threads.
    const LevelRun r = run_flat(300, 3);
    std::set<std::thread::id> ids(r.by.begin(), r.by.end());
    // A thread id may be reused once its thread has been joined, so counting three ids also relies
    // on the three threads existing side by side.
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_FALSE(ids.contains(self));
    for (std::size_t p = 0; p < 3; ++p) {
      for (std::size_t k = p * 100; k < (p + 1) * 100; ++k) ASSERT_EQ(r.by[k], r.by[p * 100]);
    }
    EXPECT_EQ(r.batches, (std::vector<std::uint64_t>{300}));
  }
  {
    // Below the threshold, or with one worker, the calling thread does it all.
    for (const auto& [n, w] :
         std::vector<std::pair<std::size_t, std::size_t>>{{255, 8}, {600, 1}}) {
      const LevelRun r = run_flat(n, w);
      for (const auto& id : r.by) ASSERT_EQ(id, self);
    }
  }
  {
    // 2,100 folders: one parallel batch of 2048, then 52 in the calling thread.
    const LevelRun r = run_flat(2100, 4);
    // Progress is cumulative: the second figure is 2048 + 52 = 2100, not the size of the second
    // batch.
    EXPECT_EQ(r.batches, (std::vector<std::uint64_t>{2048, 2100}));
    EXPECT_NE(r.by[0], self);
    for (std::size_t k = 2048; k < 2100; ++k) ASSERT_EQ(r.by[k], self);
    std::vector<std::size_t> want(2100);
    std::iota(want.begin(), want.end(), std::size_t{0});
    EXPECT_EQ(r.applied, want);  // results come back in order
  }
}

TEST(TreeTest, FailureInWorkerReachesCallerAfterJoin) {
  const std::size_t n = 1000;
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::vector<std::uint16_t> depth(n, 1);
  // Atomic because several workers count at once, and raised before the throw, so the failing
  // folder is counted too.
  std::atomic<std::size_t> judged{0};
  std::size_t applied = 0;
  EXPECT_THROW(run_levels(
                   order, depth, 4,
                   [&](std::size_t i) {
                     ++judged;
                     if (i == 700) throw std::runtime_error("bad folder");
                     return FolderResult{i, {}, {}};
                   },
                   [&](FolderResult&&) { ++applied; }, [](std::uint64_t) {}),
               std::runtime_error);
  EXPECT_EQ(applied, 0u);  // nothing of a failed batch is applied
  // Split evenly, 1000 folders make four pieces of 250. The piece from 500 stops at 700 after 201
  // folders; with the other three finished the count is 750 + 201 = 951. A failure that cut the
  // other pieces short could drop it below 700.
  EXPECT_GE(judged.load(), 700u);
}

TEST(TreeTest, ChildrenAreJudgedFirstAndJoinFlagsReachThem) {
  // An album collection: the parent sees its children as music.
  std::vector<DirNode> nodes;
  // The root has no files of its own, so its music verdict can rest only on its name and the
  // folders below it.
  nodes.push_back(node("/home/a/Music", std::nullopt, 0, {}, {"One", "Two"}));
  for (const char* album : {"One", "Two"}) {
    std::vector<std::pair<std::string, std::uint64_t>> tracks;
    for (int i = 0; i < 10; ++i)
      tracks.emplace_back("0" + std::to_string(i) + " track.flac", 30u << 20);
    nodes.push_back(node(std::string("/home/a/Music/") + album, 0, 1, tracks));
  }
  for (std::size_t workers : {1u, 4u}) {
    auto v = builtin().classify_tree(nodes, nullptr, workers);
    ASSERT_TRUE(v.has_value());
    ASSERT_EQ(v->size(), 3u);
    for (const auto& verdict : *v) {
      EXPECT_EQ(verdict.category, category::byte(category::Category::music));
      EXPECT_LE(verdict.level, score::level::probable);
    }
    EXPECT_FALSE((*v)[0].joins_parent);  // the root has no parent
  }
}

TEST(TreeTest, ParallelPassGivesTheSerialVerdicts) {
  std::vector<DirNode> nodes;
  nodes.push_back(node("/home/a", std::nullopt, 0));
  // Five mixed contents, one of them empty, are dealt out in turn so that neighbouring folders get
  // different evidence and a result stored at the wrong index would show.
  const std::vector<std::vector<std::pair<std::string, std::uint64_t>>> kinds = {
      {{"01 a.flac", 30u << 20}, {"02 b.flac", 30u << 20}, {"cover.jpg", 1u << 20}},
      {{"main.cpp", 900}, {"CMakeLists.txt", 100}},
      {{"IMG_1.JPG", 3u << 20}, {"notes.txt", 10}},
      {{"game.exe", 9u << 20}, {"steam_api64.dll", 1u << 20}},
      {}};
  for (std::size_t i = 0; i < 1000; ++i) {
    const std::string name = "f" + std::to_string(i);
    nodes[0].children.push_back(name, true);
    nodes.push_back(node("/home/a/" + name, 0, 1, kinds[i % kinds.size()]));
    if (i % 50 == 0) {
      // The index must be taken before the inner folder is appended. It cannot be worked out from
      // `i`: f0 sits at 1 and its inner folder at 2, so f1 lands at 3. With an inner folder at
      // every fiftieth, the list ends at 1 + 1000 + 20 = 1021 nodes.
      const std::size_t parent = nodes.size() - 1;
      nodes[parent].children.push_back("inner", true);
      nodes.push_back(node("/home/a/" + name + "/inner", parent, 2, kinds[(i + 1) % kinds.size()]));
    }
  }
  auto serial = builtin().classify_tree(nodes, nullptr, 1);
  // The level at depth 1 holds 1000 folders, enough to be split, and 1000 does not divide evenly
  // by seven, so pieces of unequal length are covered as well.
  auto parallel = builtin().classify_tree(nodes, nullptr, 7);
  ASSERT_TRUE(serial.has_value());
  ASSERT_TRUE(parallel.has_value());
  ASSERT_EQ(serial->size(), parallel->size());
  for (std::size_t i = 0; i < serial->size(); ++i) {
    const auto& s = (*serial)[i];
    const auto& p = (*parallel)[i];
    ASSERT_EQ(s.category, p.category) << i;
    ASSERT_EQ(s.level, p.level) << i;
    ASSERT_EQ(s.confidence, p.confidence) << i;
    ASSERT_EQ(s.anchored, p.anchored) << i;
    ASSERT_EQ(s.joins_parent, p.joins_parent) << i;
    ASSERT_EQ(s.evidence, p.evidence) << i;
  }
}

}  // namespace
}  // namespace zelto_affinity::tree
