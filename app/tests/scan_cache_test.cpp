/*
 * Exercises the on-disk scan cache: its file names, its index, the tree files with folder nodes,
 * the views, and the limits by age and number. Most tests build a small folder chain, store it
 * with put, and check both the state in memory and the files. A second ScanCache on the same
 * folder plays a new process, so whatever it returns must have come from disk. Times are plain
 * numbers passed in by the test, which makes ages exact. Several tests plant damaged files or
 * links to check what load and the clearing functions leave alone.
 */
#include "zelto_desktop_lib/cache/scan_cache.hpp"
#include "zelto_desktop_lib/cache/files.hpp"
#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/cache/orders.hpp"
#include "zelto_desktop_lib/cache/partial.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace zelto_desktop_lib::cache {
namespace {

namespace fs = std::filesystem;
using zelto_scan::DirNode;

// Owns a fresh folder under /tmp and deletes it with all its content when it goes out of scope, so
// a cache using the folder should be declared after it.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/zelto-cache-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A missing file reads as an empty string, so tests that care about existence ask fs::exists.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates missing parent folders and replaces old content. The stream is a temporary, so the file
// is flushed and closed before the function returns.
void put_file(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A chain of folders root/d1/d2/... down to `depth`, each with one file of 10 bytes; the
// deepest also lists a sub-folder that got no node when `cut` is set.
std::vector<DirNode> chain(const std::string& root, int depth, bool cut) {
  std::vector<DirNode> nodes;
  std::string path = root;
  for (int d = 0; d <= depth; ++d) {
    DirNode n;
    n.path = path;
    n.depth = static_cast<std::uint16_t>(d);
    // Exactly one node is added per level, so the index of a node equals its depth and its parent
    // is the one before it. The root gets no parent.
    if (d > 0) n.parent = static_cast<std::size_t>(d - 1);
    n.files = 1;
    n.bytes = 10;
    // The total covers the folder and everything below it: with depth 2 the nodes carry 30, 20 and
    // 10 bytes.
    n.total_bytes = static_cast<std::uint64_t>(10 * (depth - d + 1));
    n.children.push_back("f.txt", false);
    if (d < depth) n.children.push_back("d" + std::to_string(d + 1), true);
    // The name is listed as a folder but no node follows, which is how a scan that stopped at its
    // depth limit looks.
    if (d == depth && cut) n.children.push_back("deeper", true);
    nodes.push_back(std::move(n));
    path += "/d" + std::to_string(d + 1);
  }
  return nodes;
}

// The total of 123 matches no sum that chain produces, so a test can tell a view that was stored
// from one that was derived from nodes.
view::ScanView view_of(const std::string& root, std::uint64_t at, bool net = false) {
  view::ScanView v;
  v.root = root;
  v.scanned_at = at;
  v.total_bytes = 123;
  v.network = net;
  return v;
}

// The start-up disk ("/" and a home file system), removable volumes /Volumes/V0 to V5
// and a network share.
std::vector<zelto_scan::volumes::Volume> test_volumes() {
  using zelto_scan::volumes::Volume;
  using zelto_scan::volumes::VolumeKind;
  // "/home" is a separate fixed file system, there to show that it counts with the start-up disk
  // and not as a group of its own.
  std::vector<Volume> out = {Volume{"/", "root", "ext4", 100, 50, VolumeKind::fixed},
                             Volume{"/home", "home", "ext4", 100, 50, VolumeKind::fixed},
                             Volume{"/mnt/nas", "nas", "nfs4", 100, 50, VolumeKind::network}};
  for (int i = 0; i < 6; ++i) {
    out.push_back(
        Volume{"/Volumes/V" + std::to_string(i), "V", "exfat", 100, 50, VolumeKind::removable});
  }
  return out;
}

// dir is computed from tmp, so tmp must stay declared first. The scan-cache folder itself is not
// created here; the cache or the test has to do that.
struct Fixture {
  TempDir tmp;
  fs::path dir = tmp.path() / "scan-cache";
  // Gives a cache with nothing in memory over the same folder, like a restarted program. The fixed
  // volume list keeps grouping independent of the mounts of the machine that runs the tests.
  ScanCache fresh() const {
    ScanCache c(dir);
    c.set_volumes(test_volumes);
    return c;
  }
};

TEST(CacheKeys, KeyUnderAndNames) {
  EXPECT_EQ(key("/Users/a/"), "/Users/a");
  EXPECT_EQ(key("/"), "/");
  EXPECT_EQ(key(""), "");
  struct Case {
    const char* a;
    const char* b;
    bool in;
  };
  // Containment goes by whole path components: /ab is not in /a, and a backslash does not
  // separate. A path lies under itself, and the empty path holds everything.
  for (const Case c : {Case{"/a/b", "/a", true}, Case{"/a", "/a", true}, Case{"/ab", "/a", false},
                       Case{"/a", "/a/b", false}, Case{"/a", "/", true}, Case{"/a\\b", "/a", false},
                       Case{"/a", "", true}}) {
    EXPECT_EQ(under(c.a, c.b), c.in) << c.a << " in " << c.b;
  }
  EXPECT_EQ(view_file_name("/"), "af63a24c860189fe.json");
  EXPECT_EQ(tree_file_name("/", 1700000000), "af63a24c860189fe-1700000000.tree");
  for (const char* good : {"af63a24c860189fe.json"}) EXPECT_TRUE(is_view_file_name(good));
  // A view name is exactly 16 lower-case hex digits and ".json". The last sample has a slash where
  // the dot belongs, so the dot must be matched literally.
  for (const char* bad : {"../../canary", "AF63A24C860189FE.json", "af63a24c860189f.json",
                          "af63a24c860189fe.json/", "index.json", "af63a24c860189fe/json"}) {
    EXPECT_FALSE(is_view_file_name(bad)) << bad;
  }
  EXPECT_TRUE(is_tree_file_name("af63a24c860189fe-0.tree"));
  // The time has to be written in its one canonical form: "0" is accepted above, but an empty
  // number, a leading zero as in "01" or trailing characters are not.
  for (const char* bad :
       {"af63a24c860189fe-.tree", "af63a24c860189fe-01.tree", "../af63a24c860189fe-1.tree",
        "af63a24c860189fe-1.tree/..", "af63a24c860189fe-1x.tree"}) {
    EXPECT_FALSE(is_tree_file_name(bad)) << bad;
  }
  // Case and separators do not count in a search, and lower-casing also covers letters beyond
  // ASCII.
  EXPECT_EQ(search_key("Photos 2023_Ünïcode-X.Y"), "photos2023ünïcodexy");
  EXPECT_EQ(search_key("._- !"), "");
}

TEST(ScanCache, PutWritesTheLayoutAndANewProcessReadsIt) {
  Fixture f;
  {
    // The inner block ends the life of the first cache before the second one reads the folder.
    ScanCache c = f.fresh();
    ASSERT_TRUE(c.put(chain("/data/a", 2, false), 4, view_of("/data/a/", 1000)));
  }
  const std::string view_file = view_file_name("/data/a");
  const std::string tree_file = tree_file_name("/data/a", 1000);
  // The whole text is compared because other caches must be able to read it back. The index holds
  // the root as a key, without the trailing slash that was passed in.
  EXPECT_EQ(
      slurp(f.dir / "index.json"),
      "{\"format\":3,\"app\":\"1.1.0\",\"entries\":[{\"root\":\"/data/a\",\"file\":\"" + view_file +
          "\",\"scanned_at\":1000,\"stale\":false,\"net\":false}],\"trees\":[{\"root\":\"/data/"
          "a\",\"file\":\"" +
          tree_file +
          "\",\"node_depth\":4,\"scanned_at\":1000,\"fast\":false,\"net\":false,\"dirty\":[],"
          "\"changed\":[],\"patched_at\":null}],\"views\":2}");
  EXPECT_TRUE(fs::is_regular_file(f.dir / view_file));
  EXPECT_TRUE(fs::is_regular_file(f.dir / "trees" / tree_file));
  // The first 21 characters are the 16 hex digits, the hyphen and "1000", so this checks that no
  // temporary file was left beside the tree.
  EXPECT_FALSE(
      fs::exists(f.dir / "trees" / (tree_file_name("/data/a", 1000).substr(0, 21) + ".tmp")));
  EXPECT_EQ(read_nodes(f.dir, tree_file)->size(), 3u);

  ScanCache again = f.fresh();
  // The arguments are the path, the largest age and the current time; the age here is 1001 - 1000
  // = 1.
  auto v = again.get("/data/a", 3600, 1001);
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->cached);
  EXPECT_EQ(v->total_bytes, 123u);
  // The view keeps its root as it was given, although it is looked up by the key without the
  // slash.
  EXPECT_EQ(v->root, "/data/a/");
}

TEST(ScanCache, DerivesSubFolderViewsAsDeepAsTheStoredNodesAllow) {
  Fixture f;
  {
    ScanCache c = f.fresh();
    // Nodes exist for /r down to /r/d1/d2/d3/d4, and d4 also names "deeper", for which there is no
    // node.
    ASSERT_TRUE(c.put(chain("/r", 4, true), 4, view_of("/r", 1000)));
  }
  ScanCache c = f.fresh();  // node lists come from the tree file
  auto two = c.get("/r/d1/d2", 3600, 1001);
  ASSERT_TRUE(two);
  EXPECT_TRUE(two->cached);
  EXPECT_EQ(two->root, "/r/d1/d2");
  // The folders below d2 are d3 and d4. With d2 itself that makes three files of 10 bytes, hence
  // 30 and not the 123 of the stored view. "deeper" lies three levels below d2, which does not
  // prevent this view, but only two levels below d3, which does prevent the next one.
  EXPECT_EQ(two->dirs, 2u);
  EXPECT_EQ(two->files, 3u);
  EXPECT_EQ(two->total_bytes, 30u);
  // A derived view takes the time of the scan it came from, so deriving it does not make old data
  // look fresh.
  EXPECT_EQ(two->scanned_at, 1000u);
  EXPECT_TRUE(fs::is_regular_file(f.dir / view_file_name("/r/d1/d2")));  // stored as its own view
  // Depth 3 of a node depth 4 scan whose deepest folder lost its sub-folder: scan again.
  EXPECT_FALSE(c.get("/r/d1/d2/d3", 3600, 1001));
  EXPECT_FALSE(c.get("/elsewhere", 3600, 1001));

  Fixture g;
  ScanCache whole(g.dir);
  ASSERT_TRUE(whole.put(chain("/r", 4, false), 4, view_of("/r", 1000)));
  EXPECT_TRUE(whole.get("/r/d1/d2/d3", 3600, 1001));  // nothing was cut off
}

TEST(ScanCache, ReplacesInnerScansAndKeepsEnclosingOnes) {
  Fixture f;
  ScanCache c = f.fresh();
  ASSERT_TRUE(c.put(chain("/a/b", 1, false), 4, view_of("/a/b", 100)));
  ASSERT_TRUE(c.put(chain("/a/c", 1, false), 4, view_of("/a/c", 101)));
  // A scan of /a covers /a/b and /a/c, so their trees, entries and files go even though this chain
  // contains neither folder.
  ASSERT_TRUE(c.put(chain("/a", 1, false), 4, view_of("/a", 102)));
  ASSERT_EQ(c.trees().size(), 1u);
  EXPECT_EQ(c.entries().size(), 1u);
  EXPECT_FALSE(fs::exists(f.dir / view_file_name("/a/b")));
  EXPECT_FALSE(fs::exists(f.dir / "trees" / tree_file_name("/a/b", 100)));
  // The other direction: a newer scan inside /a leaves the tree of /a in place, since that one
  // still knows more than the inner scan.
  ASSERT_TRUE(c.put(chain("/a/d1", 0, false), 4, view_of("/a/d1", 103)));
  EXPECT_EQ(c.trees().size(), 2u);
}

TEST(ScanCache, ExpiresByAgeExceptOnNetworkVolumes) {
  Fixture f;
  ScanCache c = f.fresh();
  ASSERT_TRUE(c.put(chain("/local", 0, false), 4, view_of("/local", 1000)));
  ASSERT_TRUE(c.put(chain("/Volumes/net", 0, false), 4, view_of("/Volumes/net", 1000, true)));
  ASSERT_TRUE(c.put(chain("/future", 0, false), 4, view_of("/future", 5000)));
  // Age 59 is below the limit of 60, so the view is still served.
  EXPECT_TRUE(c.get("/local", 60, 1059));
  const std::string before = slurp(f.dir / "index.json");
  // prune returns false when it removed nothing.
  EXPECT_FALSE(c.prune(60, 1059));
  EXPECT_EQ(slurp(f.dir / "index.json"), before);  // nothing expired, nothing rewritten
  EXPECT_FALSE(c.get("/local", 60, 1060));         // age equal to the limit expires
  EXPECT_FALSE(fs::exists(f.dir / view_file_name("/local")));
  EXPECT_TRUE(c.get("/future", 60, 1060));  // scanned "later": age 0
  EXPECT_TRUE(c.get("/Volumes/net", 60, 1'000'000));
  // The request at 1,000,000 was for the network view, but it also expired /future, whose age had
  // by then become 995,000. Just the network tree is left.
  EXPECT_EQ(c.trees().size(), 1u);
}

TEST(ScanCache, EvictsPerVolumeGroupAndOverall) {
  const auto volumes = test_volumes();
  // The group is the longest fitting non-fixed volume, matched by whole components, so
  // /Volumes/V1x does not belong to V1. Whatever fits none falls to the start-up disk.
  for (const auto& [root, group] : std::vector<std::pair<std::string, std::string>>{
           {"/", "/"},
           {"/home/u", "/"},  // the home file system belongs to the start-up disk
           {"/Volumes/V1/a", "/Volumes/V1"},
           {"/Volumes/V1", "/Volumes/V1"},
           {"/Volumes/V1x", "/"},
           {"/mnt/nas/films", "/mnt/nas"},
           {"C:\\x", "/"}}) {
    EXPECT_EQ(volume_group(root, volumes), group) << root;
  }

  // Four on the start-up disk: the nested /p/q goes although /z is older.
  Fixture f;
  ScanCache c = f.fresh();
  ASSERT_TRUE(c.put(chain("/z", 0, false), 4, view_of("/z", 10)));
  ASSERT_TRUE(c.put(chain("/p", 1, false), 4, view_of("/p", 20)));
  ASSERT_TRUE(c.put(chain("/p/q/r", 0, false), 4, view_of("/p/q/r", 30)));  // nested in /p
  ASSERT_TRUE(c.put(chain("/y", 0, false), 4, view_of("/y", 40)));
  std::vector<std::string> roots;
  for (const auto& t : c.trees()) roots.push_back(t.set.root);
  // The list runs from newest to oldest. Three trees stay per group; the fourth put pushed out
  // /p/q/r, because a tree inside another one goes before any that stands alone.
  EXPECT_EQ(roots, (std::vector<std::string>{"/y", "/p", "/z"}));
  EXPECT_FALSE(fs::exists(f.dir / "trees" / tree_file_name("/p/q/r", 30)));

  // Seventeen trees over enough groups: the oldest of all goes.
  Fixture g;
  ScanCache many = g.fresh();
  for (int i = 0; i < 17; ++i) {
    // i / 3 puts three trees on each of V0 to V4 and two on V5, so no group exceeds its own limit
    // and only the overall limit of 16 can act. f0, stored with time 100, is the one that goes.
    const std::string root = "/Volumes/V" + std::to_string(i / 3) + "/f" + std::to_string(i);
    ASSERT_TRUE(
        many.put(chain(root, 0, false), 4, view_of(root, 100 + static_cast<std::uint64_t>(i))));
  }
  ASSERT_EQ(many.trees().size(), 16u);
  EXPECT_EQ(many.trees().back().set.root, "/Volumes/V0/f1");

  // Scans stored in the same second: the one just stored is kept every time.
  Fixture h;
  ScanCache quick = h.fresh();
  // All five have the time 500, so time alone could pick the new tree for removal. It must survive
  // and stand first.
  for (const char* root : {"/a", "/b", "/c", "/d", "/e"}) {
    ASSERT_TRUE(quick.put(chain(root, 0, false), 4, view_of(root, 500)));
    EXPECT_EQ(quick.trees().front().set.root, root);
    EXPECT_LE(quick.trees().size(), kTreesPerGroup);
  }

  const std::vector<std::pair<std::string, std::uint64_t>> pairs = {
      {"/a", 5}, {"/a/b", 9}, {"/c", 1}, {"/a/b", 9}};
  // The result is a position in pairs, chosen among the given candidates. /a/b is nested in /a and
  // goes first although it is the newest; without it, /c with time 1 is the oldest.
  EXPECT_EQ(oldest_entry(pairs, {0, 1, 2}), 1u);
  EXPECT_EQ(oldest_entry(pairs, {0, 2}), 2u);
  EXPECT_EQ(oldest_entry(pairs, {1, 3}), 1u);  // equal roots are not nested; tie to the first
}

TEST(ScanCache, LimitsRecentViewsEntriesAndLoadedNodes) {
  Fixture f;
  ScanCache c = f.fresh();
  // 25 views against a limit of 24: /v0 drops off the end, and the newest stands first.
  for (int i = 0; i < 25; ++i) c.remember_view(view_of("/v" + std::to_string(i), 1));
  ASSERT_EQ(c.recent().size(), 24u);
  EXPECT_EQ(c.recent().front().root, "/v24");
  EXPECT_EQ(c.recent().back().root, "/v1");
  // "/v5/" and "/v5" have the same key, so the old view is replaced and moved to the front, and
  // the number stays at 24.
  c.remember_view(view_of("/v5/", 2));
  EXPECT_EQ(c.recent().size(), 24u);
  EXPECT_EQ(c.recent().front().root, "/v5/");

  // The loop stores 401 views, one above the limit, and the file of the removed entry must go with
  // it. Unlike the recent views, entries are kept in the order they were added.
  for (int i = 0; i <= 400; ++i) c.put_view(view_of("/e" + std::to_string(i), 1));
  ASSERT_EQ(c.entries().size(), 400u);
  EXPECT_EQ(c.entries().front().root, "/e1");
  EXPECT_FALSE(fs::exists(f.dir / view_file_name("/e0")));

  Fixture g;
  ScanCache big = g.fresh();
  // Builds a root with n - 1 direct sub-folders. n must be at least 1, because the root is written
  // without a check.
  auto wide = [](const std::string& root, std::size_t n) {
    std::vector<DirNode> nodes(n);
    nodes[0].path = root;
    for (std::size_t i = 1; i < n; ++i) {
      nodes[i].path = root + "/" + std::to_string(i);
      nodes[i].parent = 0;
      nodes[i].depth = 1;
    }
    return nodes;
  };
  ASSERT_TRUE(big.put(wide("/big1", 250'000), 4, view_of("/big1", 1)));
  ASSERT_TRUE(big.put(wide("/big2", 250'000), 4, view_of("/big2", 2)));
  // Trees are listed newest first, so position 0 is /big2. Two lists of 250,000 nodes are not held
  // in memory together; the older one stays in the index and on disk without its nodes.
  EXPECT_TRUE(big.trees()[0].nodes);
  EXPECT_FALSE(big.trees()[1].nodes);
  EXPECT_TRUE(big.get("/big1/7", 3600, 3));  // read back from its file
  // Loading /big1 pushed out the nodes of /big2. The order of the trees follows scan time, not
  // last use, so the positions are unchanged.
  EXPECT_TRUE(big.trees()[1].nodes);
  EXPECT_FALSE(big.trees()[0].nodes);
}

TEST(ScanCache, IndexThatCannotBeUsedResetsTheFolder) {
  struct Case {
    const char* name;
    const char* index;  // null: no index at all
    bool partial_stays;
  };
  // One unusable part condemns the whole index: a tree without "fast" costs all entries and trees.
  // A partial scan is removed together with an unusable index but survives when the index is
  // merely missing.
  for (
      const Case c :
      {Case{"format 2", R"({"format":2,"app":"1.1.0","entries":[]})", false},
       Case{"other app", R"({"format":3,"app":"1.0.0","entries":[]})", false},
       Case{"trailing comma", R"({"format":3,"app":"1.1.0","entries":[]},)", false},
       Case{
           "tree without fast",
           R"({"format":3,"app":"1.1.0","entries":[],"trees":[{"root":"/a","file":"af63a24c860189fe-1.tree","node_depth":4,"scanned_at":1}]})",
           false},
       Case{"missing", nullptr, true}}) {
    Fixture f;
    // The view and tree files have valid names, so their removal comes from the reset and not from
    // a check of names.
    put_file(f.dir / "af63a24c860189fe.json", "{}");
    put_file(f.dir / "trees" / "af63a24c860189fe-1.tree", "x");
    put_file(f.dir / "partial.scan", "ZLTP");
    if (c.index != nullptr) put_file(f.dir / "index.json", c.index);
    ScanCache cache = f.fresh();
    cache.load();
    EXPECT_FALSE(fs::exists(f.dir / "af63a24c860189fe.json")) << c.name;
    EXPECT_FALSE(fs::exists(f.dir / "trees")) << c.name;
    EXPECT_FALSE(fs::exists(f.dir / "index.json")) << c.name;
    EXPECT_EQ(fs::exists(f.dir / "partial.scan"), c.partial_stays) << c.name;
    if (c.index != nullptr) {
      // The rejected index is kept byte for byte under another name.
      EXPECT_EQ(slurp(f.dir / "index.json.bad"), c.index) << c.name;
    }
    EXPECT_TRUE(cache.entries().empty());
  }
}

TEST(ScanCache, AnIndexThatIsNoFileIsSetAsideWithoutWaiting) {
  for (const bool fifo : {true, false}) {
    Fixture f;
    fs::create_directories(f.dir);
    if (fifo) {
      // Opening a pipe for reading normally blocks until a writer appears, so load has to
      // recognise it before reading.
      ASSERT_EQ(::mkfifo((f.dir / "index.json").c_str(), 0600), 0);  // nobody writes to it
    } else {
      fs::create_symlink("/dev/zero", f.dir / "index.json");  // never ends
    }
    ScanCache cache = f.fresh();
    cache.load();
    EXPECT_TRUE(cache.entries().empty());
    // symlink_status looks at the link itself. A plain exists would follow it to /dev/zero and
    // report on the device.
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.dir / "index.json")));
    EXPECT_TRUE(fs::exists(fs::symlink_status(f.dir / "index.json.bad")));
  }
}

TEST(ScanCache, FirstLoadSweepsTemporariesOfKilledWriters) {
  Fixture f;
  {
    ScanCache first = f.fresh();
    first.load();
    // With a usable index in place the second load does not reset the folder, so whatever
    // disappears was taken by the sweep.
    ASSERT_TRUE(first.save_index());
  }
  // pid 2^22+1 is above the kernel's pid limit: no live process wrote these.
  const std::string live = "b.json.tmp-" + std::to_string(::getppid()) + "-0.json";
  for (const std::string name : {"partial.tmp", "index.json.tmp-4194305-0.json",
                                 "0123456789abcdef.json.tmp-4194305-1.json", live.c_str()}) {
    put_file(f.dir / name, "x");
  }
  ScanCache cache = f.fresh();
  cache.load();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(f.dir)) left.push_back(e.path().filename());
  // Directory iteration has no defined order, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  // A writer still running keeps its own.
  EXPECT_EQ(left, (std::vector<std::string>{live, "index.json"}));
}

TEST(ScanCache, OldViewLayoutKeepsTreesAndStrayTreeFilesGo) {
  Fixture f;
  const std::string tree = tree_file_name("/a", 1);
  // This index has no "views" member, which marks the old layout: its entries are dropped and
  // their files deleted, but its trees are kept. A tree without "net" is taken as not on a
  // network. The space after the JSON does no harm, unlike the trailing comma in the reset test.
  put_file(
      f.dir / "index.json",
      R"({"format":3,"app":"1.1.0","entries":[{"root":"/a","file":"af63a24c860189fe.json","scanned_at":1}],"trees":[{"root":"/a","file":")" +
          tree + R"(","node_depth":4,"scanned_at":1,"fast":false}]} )");
  put_file(f.dir / "af63a24c860189fe.json", "{}");
  put_file(f.dir / "trees" / tree, "corrupt");
  put_file(f.dir / "trees" / "stray.tree", "x");
  ScanCache c = f.fresh();
  c.load();
  EXPECT_TRUE(c.entries().empty());
  ASSERT_EQ(c.trees().size(), 1u);
  EXPECT_FALSE(c.trees()[0].set.net);
  EXPECT_FALSE(fs::exists(f.dir / "af63a24c860189fe.json"));
  // A tree file that the index does not name is deleted during load.
  EXPECT_FALSE(fs::exists(f.dir / "trees" / "stray.tree"));
  EXPECT_TRUE(fs::exists(f.dir / "trees" / tree));  // named, though corrupt
  // load also writes the converted index back, so the next start finds the current layout.
  EXPECT_NE(slurp(f.dir / "index.json").find(R"("entries":[])"), std::string::npos);
  EXPECT_NE(slurp(f.dir / "index.json").find(R"("views":2)"), std::string::npos);
  // The corrupt tree reads as none and leaves the index on the first request that needs it.
  EXPECT_FALSE(c.get("/a", 1u << 30, 2));
  EXPECT_TRUE(c.trees().empty());
}

TEST(ScanCache, NeverDeletesOutsideItsFolder) {
  // An index naming "../../canary" for its files, and a "trees" link to a folder of canaries.
  Fixture f;
  const fs::path canary = f.tmp.path() / "canary";
  const fs::path outside = f.tmp.path() / "outside";
  put_file(canary, "alive");
  put_file(outside / "canary", "alive");
  put_file(outside / "x.json", "alive");
  // Neither file name has the form the cache gives its own files, so load drops both the entry and
  // the tree instead of building a path from them.
  put_file(
      f.dir / "index.json",
      R"({"format":3,"app":"1.1.0","entries":[{"root":"/a","file":"../../canary","scanned_at":1}],"trees":[{"root":"/a","file":"../../canary","node_depth":4,"scanned_at":1,"fast":false}],"views":2})");
  fs::create_directory_symlink(outside, f.dir / "trees");
  {
    ScanCache c = f.fresh();
    c.load();
    EXPECT_TRUE(c.entries().empty());
    EXPECT_TRUE(c.trees().empty());
    // Age and time are chosen so that the planted records would count as expired; get and prune
    // would then try to delete their files.
    EXPECT_FALSE(c.get("/a", 1, 1'000'000));
    c.prune(1, 1'000'000);
    ASSERT_TRUE(c.put(chain("/a", 0, false), 4, view_of("/a", 5)));  // the tree file is not written
    c.clear_memory();
  }
  clear_files(f.dir);
  EXPECT_EQ(slurp(canary), "alive");
  EXPECT_EQ(slurp(outside / "canary"), "alive");
  EXPECT_EQ(slurp(outside / "x.json"), "alive");
  EXPECT_FALSE(fs::exists(fs::symlink_status(f.dir / "trees")));  // the link itself went

  // The cache folder itself replaced by a link: nothing behind it is touched.
  Fixture g;
  // The planted files sit behind the link, so a function that followed it would find something to
  // read, rename or delete.
  fs::create_directory_symlink(outside, g.dir);
  put_file(outside / "partial.scan", "alive");
  ScanCache linked = g.fresh();
  linked.load();
  clear_files(g.dir);
  // drop_partial and load_partial are given the folder above the cache folder, while clear_files
  // is given the cache folder itself.
  drop_partial(g.tmp.path());
  EXPECT_FALSE(load_partial(g.tmp.path()));
  EXPECT_EQ(slurp(outside / "x.json"), "alive");
  EXPECT_EQ(slurp(outside / "partial.scan"), "alive");
  // The content is no valid partial scan, and still it is not set aside, since that would rename a
  // file behind the link.
  EXPECT_FALSE(fs::exists(outside / "partial.scan.bad"));
}

TEST(ScanCache, LatestPrefersTheWholeDrive) {
  Fixture f;
  ScanCache c = f.fresh();
  EXPECT_FALSE(c.latest(3600, 100));
  c.put_view(view_of("/", 10));
  c.put_view(view_of("/Volumes/Data", 20));
  // "/" wins although /Volumes/Data is newer, 20 against 10.
  EXPECT_EQ(c.latest(3600, 100)->root, "/");
  Fixture g;
  ScanCache d = g.fresh();
  d.put_view(view_of("/a", 10));
  d.put_view(view_of("/b", 30));
  d.put_view(view_of("/c", 30));
  EXPECT_EQ(d.latest(3600, 100)->root, "/b");  // ties keep index order
  d.put_view(view_of("/old-net", 1, true));
  // At time 100,000 with a limit of 60 all the local views have expired; the network view is far
  // older but does not age.
  EXPECT_EQ(d.latest(60, 100000)->root, "/old-net");
}

TEST(CacheOrders, StableNewestFirst) {
  // Equal times must keep their order: /b stands before /d with 9, and /a before /c with 5.
  std::vector<Entry> e = {{"/a", "1", 5}, {"/b", "2", 9}, {"/c", "3", 5}, {"/d", "4", 9}};
  sort_entries_by_time(e);
  EXPECT_EQ(e[0].root + e[1].root + e[2].root + e[3].root, "/b/d/a/c");
  std::vector<DeriveSource> d = {{1, "x"}, {3, "y"}, {3, "z"}};
  sort_derive_sources(d);
  EXPECT_EQ(d[0].file + d[1].file + d[2].file, "yzx");
  std::vector<NodeSet> trees(3);
  trees[0].scanned_at = 1;
  trees[1].scanned_at = 2;
  trees[2].scanned_at = 1;
  // This sorts positions and leaves the trees where they are. The tree with time 2 is at position
  // 1, and the tie between 0 and 2 keeps its order.
  std::vector<std::size_t> pos = {0, 1, 2};
  sort_trees_by_time(pos, trees);
  EXPECT_EQ(pos, (std::vector<std::size_t>{1, 0, 2}));
  std::vector<SavedTree> s = {{"/a", 1, false}, {"/b", 2, true}};
  sort_saved_trees(s);
  EXPECT_EQ(s[0].root, "/b");
}

TEST(ScanCache, ChangedPathsDropWhatLiesUnderThemAndMarkWhatHoldsThem) {
  Fixture f;
  ScanCache c = f.fresh();
  ASSERT_TRUE(c.put(chain("/r", 3, false), 4, view_of("/r", 10)));
  // This request stores a derived view for /r/d1/d2, so there is an entry below the changed folder
  // for mark_changed to remove.
  ASSERT_TRUE(c.get("/r/d1/d2", 3600, 11));
  ASSERT_TRUE(c.put(chain("/q", 0, false), 4, view_of("/q", 10)));
  c.mark_changed({"/r/d1"});
  std::vector<std::string> roots;
  for (const auto& e : c.entries()) roots.push_back(e.root + (e.stale ? " stale" : ""));
  // /r holds the changed folder and is only marked stale, the entry below /r/d1 is gone, and /q
  // has nothing to do with the path and stays as it was.
  EXPECT_EQ(roots, (std::vector<std::string>{"/r stale", "/q"}));
  EXPECT_FALSE(fs::exists(f.dir / view_file_name("/r/d1/d2")));
  ASSERT_EQ(c.trees().size(), 2u);
  // Position 1 is /r: both trees have the time 10, and the one stored last stands first. The tree
  // stays and just records which folder can no longer be relied on.
  EXPECT_EQ(c.trees()[1].set.dirty, (std::vector<std::string>{"/r/d1"}));
  // A stale view is still returned, with the flag set so that the caller can tell.
  EXPECT_TRUE(c.get("/r", 3600, 12)->stale);
  EXPECT_FALSE(c.get("/r/d1/d2", 3600, 12));  // never derived from under a dirty folder
  ScanCache again = f.fresh();                // what the index now says
  EXPECT_TRUE(again.get("/r", 3600, 12)->stale);
  EXPECT_FALSE(again.get("/q", 3600, 12)->stale);
}

TEST(ScanCache, DeriveFallsBackToTheNextTreeAndSkipsDirtyOnes) {
  Fixture f;
  ScanCache c = f.fresh();
  ASSERT_TRUE(c.put(chain("/m", 2, false), 4, view_of("/m", 10)));
  ASSERT_TRUE(c.put(chain("/m/d1/d2", 0, false), 4, view_of("/m/d1/d2", 20)));
  // The newer tree of /m/d1/d2 does not hold /m/d1; the older /m tree does.
  auto v = c.get("/m/d1", 3600, 30);
  ASSERT_TRUE(v);
  // The time 10 proves that the view came from the tree of /m and not from the newer one with time
  // 20.
  EXPECT_EQ(v->scanned_at, 10u);
}

}  // namespace
}  // namespace zelto_desktop_lib::cache

namespace zelto_desktop_lib::cache {
namespace {

TEST(ScanCacheFind, NewestTreeFirstEachPathOnceWithSubtreeSums) {
  Fixture fx;
  auto c = fx.fresh();
  // /a with nodes down to depth 2 (its deepest folder lists "deeper" by name only), then a
  // newer scan of /a/d1 inside it (whose own chain names its child d1).
  ASSERT_TRUE(c.put(chain("/a", 2, true), 2, view_of("/a", 100)));
  // Both scans contain /a/d1, with different sub-folders: d2 in the older scan and d1 in the newer
  // one.
  ASSERT_TRUE(c.put(chain("/a/d1", 1, false), 4, view_of("/a/d1", 200)));
  // Here the current time comes before the largest age, the reverse of get. At time 300 the trees
  // are 200 and 100 old, well within 1000.
  const FindResult r = c.find("d", 300, 1000, 20);
  std::vector<std::tuple<std::string, std::optional<std::uint64_t>, std::optional<std::uint64_t>,
                         std::uint64_t>>
      got;
  for (const auto& f : r.found) got.emplace_back(f.path, f.bytes, f.files, f.read_at);
  using Row = decltype(got)::value_type;
  // /a/d1 is in both trees but appears once, with the values of the newer scan. /a/d1/d2 is known
  // only to the older tree and keeps its time 100. "deeper" has a name but no node, so its size
  // and file count are unknown, not zero. /a is absent because its own name has no "d"; the rest
  // of a path is not searched.
  EXPECT_EQ(got, (std::vector<Row>{Row{"/a/d1", 20, 2, 200}, Row{"/a/d1/d1", 10, 1, 200},
                                   Row{"/a/d1/d2", 10, 1, 100},
                                   Row{"/a/d1/d2/deeper", std::nullopt, std::nullopt, 100}}));
  ASSERT_EQ(r.searched.size(), 2u);
  EXPECT_EQ(r.searched[0].root, "/a/d1");
  EXPECT_EQ(r.searched[1].folder_depth, 2);
  EXPECT_EQ(r.more, 0u);

  const FindResult one = c.find("d", 300, 1000, 1);
  EXPECT_EQ(one.found.size(), 1u);
  // The limit cuts the list but not the count: one of the four matches is returned and three are
  // reported as more.
  EXPECT_EQ(one.more, 3u);
}

TEST(ScanCacheFind, DropsCorruptAndExpiredTreesButNotNetworkOnes) {
  Fixture fx;
  auto c = fx.fresh();
  ASSERT_TRUE(c.put(chain("/old", 0, false), 4, view_of("/old", 100)));
  ASSERT_TRUE(c.put(chain("/mnt/nas/old", 0, false), 4, view_of("/mnt/nas/old", 100, true)));
  ASSERT_TRUE(c.put(chain("/bad", 0, false), 4, view_of("/bad", 1000)));
  std::string bad_file;
  for (const auto& t : c.trees()) {
    if (t.set.root == "/bad") bad_file = t.set.file;
  }
  // With an empty name, the paths built below would mean the trees folder itself.
  ASSERT_FALSE(bad_file.empty());
  // The first cache still holds the nodes in memory. A new one has to read the file and so meets
  // the damaged content.
  auto again = fx.fresh();
  put_file(fx.dir / "trees" / bad_file, "not a tree");
  // At time 1100 with a limit of 500, /old has age 1000 and expires, and the network tree of the
  // same age stays. /bad has age 100, so it is dropped for its content and not for its age.
  const FindResult r = again.find("old", 1100, 500, 20);
  ASSERT_EQ(r.searched.size(), 1u);
  EXPECT_EQ(r.searched[0].root, "/mnt/nas/old");
  EXPECT_FALSE(fs::exists(fx.dir / "trees" / bad_file));
  // The expired and the corrupt tree have also left the index in memory, not merely the result.
  EXPECT_EQ(again.trees().size(), 1u);
}

}  // namespace
}  // namespace zelto_desktop_lib::cache
