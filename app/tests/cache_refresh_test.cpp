// The scan cache brought in line after the program's own changes, on real folders.
#include "zelto_desktop_lib/cache/files.hpp"
#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/cache/scan_cache.hpp"

#include <zelto_scan/walk.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace zelto_desktop_lib::cache {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary that closes at the end of its statement, so the bytes are in the file
// before a test renames or scans it.
void put_file(const fs::path& p, std::size_t bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << std::string(bytes, 'x');
}

// A scratch folder per test, holding the scanned tree and, beside it rather than inside, the cache
// folder, so what the cache writes never counts towards the sizes under root. The files add up to
// 120 bytes: 100 in Music, 10 in Docs and 10 in Deep. The volume list is always empty, whatever
// the machine has mounted.
struct Fixture {
  Fixture() {
    // mkdtemp replaces the X's in place, hence a writable array and not a literal.
    char tmpl[] = "/tmp/zelto-refresh-XXXXXX";
    tmp = ::mkdtemp(tmpl);
    root = tmp / "root";
    put_file(root / "Music/Album/song.mp3", 100);
    put_file(root / "Docs/a.txt", 10);
    put_file(root / "Deep/d2/d3/d4/x.txt", 10);
    cache.set_dir(tmp / "scan-cache");
    cache.set_volumes([] { return std::vector<zelto_scan::volumes::Volume>{}; });
  }
  ~Fixture() {
    std::error_code ec;
    // The error-code form reports a failed removal instead of throwing, which in a destructor
    // would end the whole test program.
    fs::remove_all(tmp, ec);
  }

  // Scans root for real and puts the result in the cache, with `at` as its scan time. The same
  // depth, 4, goes to the scan and to put. A failed ASSERT in here leaves only this method; the
  // test that called it goes on.
  void store(std::uint64_t at) {
    zelto_scan::Walker w(1);
    auto s = zelto_scan::TreeScan::create(root.native(), {{}, std::nullopt, 4});
    ASSERT_TRUE(w.run(s));
    auto done = zelto_scan::finish(std::move(s));
    view::ScanView v;
    v.root = root.native();
    v.scanned_at = at;
    ASSERT_TRUE(cache.put(std::move(done.nodes), 4, v));
  }
  const StoredTree& tree() const { return cache.trees().at(0); }
  fs::path tree_file() const { return cache.dir() / "trees" / tree().set.file; }
  // Counts how often refresh_paths called its last callback, so 0 means nothing was announced. The
  // other callback answers an empty list for any path.
  int refresh(const std::vector<std::string>& paths, std::uint64_t now = 500) {
    int announced = 0;
    cache.refresh_paths(
        paths, now, [](const std::string&) { return std::vector<std::string>{}; },
        [&] { ++announced; });
    return announced;
  }
  bool has_entry(const fs::path& p) const {
    const std::string k = key(p.native());
    for (const auto& e : cache.entries()) {
      if (e.root == k) return true;
    }
    return false;
  }

  fs::path tmp, root;
  ScanCache cache;
};

TEST(CacheRefresh, RewritesACleanTreeAndTheRootViewComesBackFromIt) {
  Fixture f;
  f.store(100);
  // The move happens on disk first; by the time of the refresh the first path given no longer
  // exists.
  fs::rename(f.root / "Music/Album/song.mp3", f.root / "Docs/song.mp3");
  EXPECT_EQ(f.refresh({(f.root / "Music/Album/song.mp3").native(), (f.root / "Docs").native()}), 1);
  EXPECT_EQ(f.tree().set.patched_at, 500u);
  EXPECT_TRUE(f.tree().set.dirty.empty());
  EXPECT_FALSE(f.has_entry(f.root));  // derived again from the refreshed tree
  auto stored = read_nodes(f.cache.dir(), f.tree().set.file);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, *f.tree().nodes);
  for (const auto& n : *stored) {
    if (n.path == (f.root / "Music").native()) {
      EXPECT_EQ(n.total_bytes, 0u);
    }
    if (n.path == (f.root / "Docs").native()) {
      // 10 bytes of a.txt plus the 100 of the moved song. The root's total below stays at 110 + 0
      // + 10 = 120, since the move did not leave it.
      EXPECT_EQ(n.total_bytes, 110u);
    }
  }
  EXPECT_EQ((*stored)[0].total_bytes, 120u);
  auto v = f.cache.get(f.root.native(), 3600, 600);
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->stale);
  // The refresh sets updated_at to its own time but leaves the time of the full scan alone.
  EXPECT_EQ(v->updated_at, 500u);
  EXPECT_EQ(v->scanned_at, 100u);

  // The index holds it for the next process too.
  ScanCache again(f.cache.dir());
  again.load();
  EXPECT_EQ(again.trees().at(0).set.patched_at, 500u);
}

TEST(CacheRefresh, ADirtyTreeStaysAsItIsAndItsViewTurnsStale) {
  Fixture f;
  f.store(100);
  f.cache.mark_changed({key((f.root / "Docs").native())});  // an exclusion added, for one
  ASSERT_TRUE(f.cache.get(f.root.native(), 3600, 200));     // the view again, now stale
  const std::string bytes = slurp(f.tree_file());
  EXPECT_EQ(f.refresh({(f.root / "Music/new.mp3").native()}), 0);
  EXPECT_EQ(slurp(f.tree_file()), bytes);
  // The new key goes behind the Docs key marked earlier, so it is the last one.
  EXPECT_EQ(f.tree().set.dirty.back(), key((f.root / "Music/new.mp3").native()));
  EXPECT_FALSE(f.tree().set.patched_at);
  ASSERT_TRUE(f.has_entry(f.root));
  EXPECT_TRUE(f.cache.entries().back().stale);
}

TEST(CacheRefresh, ViewsTooDeepToDeriveAreOnlyMarkedStale) {
  Fixture f;
  f.store(100);
  // Depth 3 of a tree with node depth 4: its folders at depth 4 hold no nodes below them.
  ASSERT_TRUE(f.cache.get((f.root / "Deep/d2/d3").native(), 3600, 200));
  ASSERT_TRUE(f.cache.get((f.root / "Deep").native(), 3600, 200));
  EXPECT_EQ(f.refresh({(f.root / "Deep/d2/d3/d4/new.txt").native()}), 1);
  EXPECT_TRUE(f.has_entry(f.root / "Deep/d2/d3"));
  EXPECT_FALSE(f.has_entry(f.root / "Deep"));
  // Without a matching entry this loop would check nothing, which is why has_entry is asked first.
  for (const auto& e : f.cache.entries()) {
    if (e.root == key((f.root / "Deep/d2/d3").native())) {
      EXPECT_TRUE(e.stale);
    }
  }
}

TEST(CacheRefresh, DropsWhatLiesUnderAChangeAndTreesThatCannotBeRead) {
  {
    Fixture f;
    f.store(100);
    EXPECT_EQ(f.refresh({f.root.native()}), 0);  // the root itself moved
    EXPECT_TRUE(f.cache.trees().empty());
    EXPECT_TRUE(f.cache.entries().empty());
  }
  Fixture f;
  f.store(100);
  const fs::path file = f.tree_file();
  ScanCache fresh(f.cache.dir());  // a new process, nothing loaded yet
  fresh.set_volumes([] { return std::vector<zelto_scan::volumes::Volume>{}; });
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a tree";
  fresh.refresh_paths(
      {(f.root / "Docs/b.txt").native()}, 500,
      [](const std::string&) { return std::vector<std::string>{}; }, [] {});
  // A cache that never loaded its index would have no trees either; it is the removed file below
  // that shows the bad tree was found and dropped.
  EXPECT_TRUE(fresh.trees().empty());
  EXPECT_FALSE(fs::exists(file));
}

TEST(CacheRefresh, ATreeThatCannotBeWrittenBackKeepsItsKeysAsDirty) {
  Fixture f;
  f.store(100);
  const std::string bytes = slurp(f.tree_file());
  // The temporary file the write goes through cannot be made.
  std::string tmp = f.tree().set.file;
  // Swaps the extension: a name like t1.bin gives t1.tmp. A folder of that name cannot be opened
  // for writing, not even by root.
  tmp = tmp.substr(0, tmp.rfind('.')) + ".tmp";
  fs::create_directory(f.cache.dir() / "trees" / tmp);
  EXPECT_EQ(f.refresh({(f.root / "Docs/b.txt").native()}), 1);
  EXPECT_FALSE(f.tree().set.patched_at);
  EXPECT_EQ(f.tree().set.dirty, (std::vector<std::string>{key((f.root / "Docs/b.txt").native())}));
  EXPECT_EQ(slurp(f.tree_file()), bytes);
  ScanCache again(f.cache.dir());
  again.load();
  EXPECT_FALSE(again.trees().at(0).set.dirty.empty());
  EXPECT_FALSE(again.trees().at(0).set.patched_at);
}

TEST(CacheRefresh, ATreeThatCannotBeWalkedKeepsItsKeysAsDirty) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any folder";
  Fixture f;
  f.store(100);
  fs::permissions(f.root / "Docs", fs::perms::none);
  f.refresh({(f.root / "Docs/b.txt").native()});
  // Access comes back before the checks, so that the fixture can empty and remove the folder.
  fs::permissions(f.root / "Docs", fs::perms::owner_all);
  EXPECT_FALSE(f.tree().set.patched_at);
  EXPECT_EQ(f.tree().set.dirty.size(), 1u);
}

}  // namespace
}  // namespace zelto_desktop_lib::cache
