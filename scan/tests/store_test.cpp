/*
 * Checks the byte formats of a finished node list and of a paused scan, both for what must decode
 * and for what must be refused. Hand-built records pass through node_store into decode_nodes, so
 * one wrong field can be tested by itself, while whole scans pass through tree_to_bytes and
 * tree_from_bytes and are compared field by field. The helpers write integers with write_u64, the
 * same writer the encoder tests rely on, and one test pins its output to literal bytes. For a real
 * folder tree, encoding the decoded value must also give the same bytes again.
 */
#include "zelto_scan/store.hpp"

#include "fixture.hpp"
#include "zelto_scan/walk.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace zelto_scan::store {
namespace {

using testing::make_dir;
using testing::TempDir;
using testing::write_file;

// Needs all ten LEB128 bytes, nine with 7 bits each and a last one for bit 63. It is also the one
// value where adding 1 would wrap to 0.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::string leb(std::uint64_t v) {
  std::string out;
  write_u64(out, v);
  return out;
}

// Tag 0 announces UTF-8 and the length counts bytes, so "/r" becomes 00 02 2f 72. The text is not
// checked here, which lets a test put invalid bytes under this tag.
std::string utf8_text(std::string_view s) {
  return std::string(1, '\0') + leb(s.size()) + std::string(s);
}

// One stored node record, field by field; the defaults make a root "/r" with nothing in it.
struct RawNode {
  // Holds the parent's index plus one: 0 means no parent and 1 means node 0.
  std::string parent = leb(0);
  std::string depth = leb(0);
  // Form 1 stores the whole path. Form 0 stores the last name alone, to be joined to the parent's
  // path.
  std::string form = std::string(1, '\1');
  std::string path = utf8_text("/r");
  std::string children = leb(0);
  std::string sizes = leb(0) + leb(0) + leb(0);
  std::string newest = leb(0);
  // A count, then a kind number, a file count and a byte count for each entry.
  std::string kinds = leb(0);

  // The bytes carry no field names, so the order of this sum is the record layout that the decoder
  // expects.
  std::string bytes() const {
    return parent + depth + form + path + children + sizes + newest + kinds;
  }
};

// Six bytes: four of magic, then the version, then the kind. The tests cut and patch at offsets 4,
// 5 and 6 because of this.
std::string header(char kind) {
  std::string h;
  write_header(h, kind);
  return h;
}

// The count is taken from the vector, so a case that needs a wrong count has to join header and
// records itself.
std::string node_store(const std::vector<RawNode>& nodes) {
  std::string s = header('N') + leb(nodes.size());
  for (const auto& n : nodes) s += n.bytes();
  return s;
}

// The name must be a single path component, because the short form is used: "a" below the default
// root decodes to "/r/a".
RawNode child_of_root(std::string name) {
  RawNode n;
  n.parent = leb(1);
  n.depth = leb(1);
  n.form = std::string(1, '\0');
  n.path = utf8_text(name);
  return n;
}

// Here the parent is a plain index, without the plus one of the stored form.
DirNode make_node(std::optional<std::size_t> parent, std::string path, std::uint16_t depth) {
  DirNode n;
  n.parent = parent;
  n.path = std::move(path);
  n.depth = depth;
  return n;
}

::testing::AssertionResult same_nodes(const std::vector<DirNode>& a,
                                      const std::vector<DirNode>& b) {
  // Must come first, since the loop below uses positions of a to index b.
  if (a.size() != b.size()) {
    return ::testing::AssertionFailure() << a.size() << " nodes vs " << b.size();
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const DirNode& x = a[i];
    const DirNode& y = b[i];
    if (x.parent != y.parent || x.newest != y.newest || x.path != y.path ||
        !(x.children == y.children) || !(x.kinds == y.kinds) || x.files != y.files ||
        x.bytes != y.bytes || x.total_bytes != y.total_bytes || x.depth != y.depth) {
      return ::testing::AssertionFailure() << "node " << i << " (" << x.path << ") differs";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Store, MalformedNodeStoresAreRefused) {
  RawNode bad_tag;
  bad_tag.path = std::string(1, '\1') + leb(2) + "/r";
  RawNode tag3 = bad_tag;
  tag3.path[0] = 3;
  RawNode bad_utf8;
  bad_utf8.path = utf8_text("/r\xff");
  RawNode deep;
  // One more than the largest 16-bit depth, 65535.
  deep.depth = leb(65536);
  RawNode own_parent;
  // Parent 1 means index 0, which is this node itself.
  own_parent.parent = leb(1);
  RawNode relative_root;
  // A short path needs a parent's path to join to, and a root has none.
  relative_root.form = std::string(1, '\0');
  RawNode form2;
  form2.form = std::string(1, '\2');
  RawNode child_utf8;
  // Name lengths are stored doubled, so 2 * 2 announces two bytes. The byte c0 cannot occur in
  // valid UTF-8.
  child_utf8.children = leb(1) + leb(2 * 2) + "a\xc0";
  RawNode child_past_end;
  // Announces a 200-byte name, while just a few bytes of the record remain.
  child_past_end.children = leb(1) + leb(200 * 2);
  RawNode many_children;
  many_children.children = leb(1000);
  RawNode kind300;
  // A kind number of 300 makes the whole store invalid. A small unknown number such as 30 only
  // loses its entry, as UnknownAndEmptyMixEntriesAreDropped shows.
  kind300.kinds = leb(1) + leb(300) + leb(1) + leb(5);
  RawNode files33;
  // 2^32 is the first file count that does not fit in 32 bits; 0xffffffff is still accepted.
  files33.kinds = leb(1) + leb(2) + leb(std::uint64_t{1} << 32) + leb(5);
  RawNode eleven_bytes;
  // Ten bytes are the longest encoding of a 64-bit value, and here the tenth still announces
  // another.
  eleven_bytes.sizes = std::string(10, '\x80') + std::string(1, '\x01') + leb(0) + leb(0);
  RawNode later_parent = child_of_root("a");
  // Names index 2 from node 1. A parent has to stand before its children, so that its path is
  // known when a short child path is joined to it.
  later_parent.parent = leb(3);

  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string ok = node_store({RawNode{}});
  const std::vector<Case> cases = {
      {"empty", ""},
      {"five header bytes", ok.substr(0, 5)},
      {"header only", header('N')},
      {"no nodes", header('N') + leb(0)},
      {"other magic", "ZLTX" + ok.substr(4)},
      {"version 2", ok.substr(0, 4) + "\x02" + ok.substr(5)},
      {"scan kind", header('S') + ok.substr(6)},
      {"trailing byte", ok + std::string(1, '\0')},
      {"count beyond bytes", header('N') + leb(1000) + RawNode{}.bytes()},
      {"text tag 1", node_store({bad_tag})},
      {"text tag 3", node_store({tag3})},
      {"invalid UTF-8 under tag 0", node_store({bad_utf8})},
      {"depth 65536", node_store({deep})},
      {"root is its own parent", node_store({own_parent})},
      {"parent after the node", node_store({RawNode{}, later_parent})},
      {"short path form without parent", node_store({relative_root})},
      {"path form 2", node_store({form2})},
      {"child name not UTF-8", node_store({child_utf8})},
      {"child name past the end", node_store({child_past_end})},
      {"children count beyond bytes", node_store({many_children})},
      {"kind number 300", node_store({kind300})},
      {"kind file count over 32 bits", node_store({files33})},
      {"11-byte LEB128", node_store({eleven_bytes})},
  };
  // Shows that the default record is valid. Otherwise a mistake in the defaults could make the
  // refusals below pass for the wrong reason.
  ASSERT_TRUE(decode_nodes(ok).has_value());
  for (const auto& c : cases) {
    auto r = decode_nodes(c.bytes);
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error(), std::errc::invalid_argument) << c.what;
  }
}

// Each node one letter below the last: the paths grow quadratically with the input.
std::string chain_store(std::size_t n) {
  std::vector<RawNode> nodes{RawNode{}};
  for (std::size_t i = 1; i < n; ++i) {
    RawNode c = child_of_root("a");
    // Makes node i a child of node i - 1, as the stored parent is one higher than the index.
    c.parent = leb(i);
    nodes.push_back(c);
  }
  return node_store(nodes);
}

TEST(Store, RepeatedParentPathsAreBounded) {
  const std::string small = chain_store(2000);
  auto ok = decode_nodes(small);
  ASSERT_TRUE(ok.has_value());
  // The root has 2 bytes and each of the 1999 nodes below it adds "/a", so the last path is 4000
  // bytes long.
  EXPECT_EQ(ok->back().path.size(), 2 + 2 * 1999u);
  // Each record takes about 13 bytes, but the full paths add up to 2 + 4 + ... + 20000, about 100
  // million bytes, against about 4 million in the small chain. A limit on the input size alone
  // would not catch this growth.
  const std::string big = chain_store(10000);
  EXPECT_LT(big.size(), 200000u);
  EXPECT_FALSE(decode_nodes(big).has_value());
}

TEST(Store, Leb128Limits) {
  struct Case {
    std::string bytes;
    std::optional<std::uint64_t> value;
  };
  const std::vector<Case> cases = {
      {leb(0), 0},
      {leb(127), 127},
      {leb(128), 128},
      {std::string(9, '\xff') + "\x01", kMax},
      // Only the lowest bit of a tenth byte counts.
      {std::string(9, '\x80') + "\x7f", std::uint64_t{1} << 63},
      {std::string(9, '\xff') + "\x81" + "\x00", std::nullopt},
      {std::string(10, '\x80') + "\x00", std::nullopt},
      {"\x80", std::nullopt},
      {"", std::nullopt},
  };
  EXPECT_EQ(leb(kMax).size(), 10u);
  // Compares the writer with bytes spelled out by hand, so leb is not checked against the reader
  // alone. The index 3 depends on the order of the list above.
  EXPECT_EQ(leb(kMax), cases[3].bytes);
  for (const auto& c : cases) {
    Cursor in(c.bytes);
    auto r = read_u64(in);
    if (c.value) {
      ASSERT_TRUE(r.has_value()) << c.bytes.size();
      EXPECT_EQ(*r, *c.value);
    } else {
      EXPECT_FALSE(r.has_value()) << c.bytes.size();
    }
  }
}

TEST(Store, TextTags) {
  std::string out;
  write_text(out, "/caf\xc3\xa9");
  EXPECT_EQ(out[0], 0);
  out.clear();
  write_text(out, "/x\xff\xfe");
  // Tag 2, length 4, then the bytes as they are: text that is not UTF-8 is kept exactly, not
  // repaired.
  EXPECT_EQ(out, std::string("\x02\x04/x\xff\xfe", 6));
  Cursor in(out);
  auto t = read_text(in);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t, "/x\xff\xfe");
  // The cursor has to stop right behind the text, or the next field of a record would be read from
  // the wrong place.
  EXPECT_EQ(in.left(), 0u);
}

// An absent time and the time 0 must stay apart, so a time is stored plus one and 0 stands for
// none. kMax has no room for the extra one and comes back as kMax - 1.
TEST(Store, NewestSavesOneAndSaturates) {
  const std::vector<std::pair<std::optional<std::uint64_t>, std::optional<std::uint64_t>>> cases = {
      {std::nullopt, std::nullopt},
      {0, 0},
      {1700000000, 1700000000},
      {kMax - 1, kMax - 1},
      {kMax, kMax - 1}};
  for (const auto& [written, read] : cases) {
    std::vector<DirNode> nodes{make_node(std::nullopt, "/r", 0)};
    nodes[0].newest = written;
    auto back = decode_nodes(encode_nodes(nodes));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->at(0).newest, read);
  }
}

// The short form is allowed only if joining the parent's path and one plain name gives back
// exactly the same path. A trailing or doubled slash, "." or "..", or a path outside the parent
// therefore needs the full form. Below the root "/" the join must not double the slash.
TEST(Store, PathFormsRoundTrip) {
  struct Case {
    std::string root;
    std::string child;
    bool short_form;
  };
  const std::vector<Case> cases = {
      {"/r", "/r/a", true},          {"/", "/a", true},      {"/r", "/r/\xff\xfe", true},
      {"/r", "/elsewhere/a", false},  // renamed away from its parent
      {"/r", "/r/a/", false},        {"/r", "/r/..", false}, {"/r", "/r/.", false},
      {"/r", "/r//a", false},        {"/r", "a", false},     {"/\xff", "/\xff/b\xfe", true},
  };
  for (const auto& c : cases) {
    std::vector<DirNode> nodes{make_node(std::nullopt, c.root, 0), make_node(0, c.child, 1)};
    nodes[1].children.push_back("x", false);
    const std::string bytes = encode_nodes(nodes);
    // Only the full form stores the whole child path.
    const bool has_full_path = bytes.find(c.child, 6 + c.root.size()) != std::string::npos;
    EXPECT_EQ(has_full_path, !c.short_form) << c.child;
    auto back = decode_nodes(bytes);
    ASSERT_TRUE(back.has_value()) << c.child;
    EXPECT_EQ(back->at(1).path, c.child);
    EXPECT_TRUE(same_nodes(*back, nodes));
  }
}

// Two of the four entries survive: kind 30 is unknown and kind 2 has no files. The last entry
// holds the largest file and byte counts, to show that both ranges are accepted up to their ends.
TEST(Store, UnknownAndEmptyMixEntriesAreDropped) {
  RawNode n;
  n.kinds = leb(4) + leb(30) + leb(1) + leb(10)  // unknown kind
            + leb(2) + leb(0) + leb(10)          // no files
            + leb(6) + leb(3) + leb(900)         // image
            + leb(22) + leb(0xffffffff) + leb(kMax);
  const std::string bytes = node_store({n});
  auto back = decode_nodes(bytes);
  ASSERT_TRUE(back.has_value());
  const auto& e = back->at(0).kinds.entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0], (kind::KindStat{kind::Kind::image, 3, 900}));
  EXPECT_EQ(e[1], (kind::KindStat{kind::Kind::vdisk, 0xffffffff, kMax}));
  // Re-encoding keeps everything but the dropped entries.
  RawNode kept = n;
  // The count drops from 4 to 2 along with the entries, and the remaining ones keep their order.
  kept.kinds = leb(2) + leb(6) + leb(3) + leb(900) + leb(22) + leb(0xffffffff) + leb(kMax);
  EXPECT_EQ(encode_nodes(*back), node_store({kept}));
}

// A folder tree with deep folders, files of several kinds and a name that is not UTF-8.
void build_fixture(const TempDir& t) {
  for (int i = 0; i < 6; ++i) {
    const std::string d = t / ("d" + std::to_string(i));
    make_dir(d);
    write_file(d + "/song.mp3", 1000 + i);
    for (int j = 0; j < 3; ++j) {
      const std::string s = d + "/s" + std::to_string(j);
      make_dir(s);
      // The first of the three photos has size 0, so empty files are covered too.
      write_file(s + "/photo.jpg", 10 * j);
      make_dir(s + "/deep");
      make_dir(s + "/deep/deeper");
      // This folder is at depth 5, one below the deepest nodes of depth4(), so notes.txt is
      // counted in the node of "deeper".
      make_dir(s + "/deep/deeper/deepest");
      write_file(s + "/deep/deeper/deepest/notes.txt", 7);
    }
  }
  make_dir(t / "bad\xff");
  write_file(t / "bad\xff/x\xfe.pdf", 55);
  write_file(t / "top.iso", 4096);
}

ScanOptions depth4() {
  ScanOptions o;
  o.node_depth = 4;
  // One exclude is not UTF-8, so the options must keep raw bytes just as the paths do.
  o.excludes = {"/nowhere/\xff", "/tmp/x"};
  return o;
}

TEST(Store, ScanOfARealTreeRoundTrips) {
  TempDir t;
  build_fixture(t);
  Walker w;
  TreeScan scan = TreeScan::create(t.path(), depth4());
  ASSERT_TRUE(w.step(scan).has_value());
  ASSERT_TRUE(w.step(scan).has_value());
  // Any value but 0 will do: a field lost in the round trip would then show up as a difference.
  scan.tree.totals.tick = 3;

  const std::string bytes = tree_to_bytes(scan);
  // Encoding the same scan twice must give the same bytes, since other checks compare whole
  // stores.
  EXPECT_EQ(tree_to_bytes(scan), bytes);
  auto back = tree_from_bytes(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->root, scan.root);
  EXPECT_EQ(back->options.excludes, scan.options.excludes);
  EXPECT_EQ(back->options.max_depth, scan.options.max_depth);
  EXPECT_EQ(back->options.node_depth, scan.options.node_depth);
  EXPECT_EQ(back->walk.queue, scan.walk.queue);
  EXPECT_EQ(back->walk.dirs, scan.walk.dirs);
  EXPECT_EQ(back->walk.files, scan.walk.files);
  EXPECT_EQ(back->walk.bytes, scan.walk.bytes);
  EXPECT_EQ(back->walk.errors, scan.walk.errors);
  EXPECT_EQ(back->at_root, scan.at_root);
  EXPECT_EQ(back->done, scan.done);
  EXPECT_EQ(back->tree.totals.tick, 3u);
  EXPECT_EQ(back->tree.totals.files, scan.tree.totals.files);
  EXPECT_TRUE(same_nodes(back->tree.nodes, scan.tree.nodes));
  EXPECT_EQ(back->tree.index, scan.tree.index);
  EXPECT_FALSE(back->tree.last.has_value());
  // Has to run before the decoded scan is moved into the resumed one.
  EXPECT_EQ(tree_to_bytes(*back), bytes);

  // The resumed scan ends exactly where the uninterrupted one does.
  TreeScan resumed = std::move(*back);
  ASSERT_TRUE(w.run(scan).has_value());
  ASSERT_TRUE(w.run(resumed).has_value());
  Finished a = finish(std::move(scan));
  Finished b = finish(std::move(resumed));
  EXPECT_EQ(a.files, b.files);
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_TRUE(same_nodes(a.nodes, b.nodes));
  // The fixture gives 62 nodes: the root, 6 folders, 18 each at depths 2, 3 and 4, and the one
  // with the non-UTF-8 name.
  EXPECT_GT(a.nodes.size(), 40u);

  const std::string nodes = encode_nodes(a.nodes);
  EXPECT_EQ(encode_nodes(a.nodes), nodes);
  auto decoded = decode_nodes(nodes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(same_nodes(*decoded, a.nodes));
  EXPECT_EQ(encode_nodes(*decoded), nodes);
  // The non-UTF-8 folder keeps its raw bytes.
  bool found = false;
  for (const auto& n : *decoded) found = found || n.path == t / "bad\xff";
  EXPECT_TRUE(found);
}

TEST(Store, EveryTruncationOfARealStoreIsRefused) {
  TempDir t;
  build_fixture(t);
  Walker w;
  TreeScan scan = TreeScan::create(t.path(), depth4());
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(w.step(scan).has_value());
  // Taken while the scan is still underway, because finish below consumes it.
  const std::string s = tree_to_bytes(scan);
  ASSERT_TRUE(w.run(scan).has_value());
  const std::string n = encode_nodes(finish(std::move(scan)).nodes);
  // The complete stores must load first, so that the refusals below are due to the cut alone.
  ASSERT_TRUE(tree_from_bytes(s).has_value());
  ASSERT_TRUE(decode_nodes(n).has_value());
  for (std::size_t len = 0; len < s.size(); ++len) {
    EXPECT_FALSE(tree_from_bytes(std::string_view(s).substr(0, len)).has_value()) << len;
  }
  for (std::size_t len = 0; len < n.size(); ++len) {
    EXPECT_FALSE(decode_nodes(std::string_view(n).substr(0, len)).has_value()) << len;
  }
}

TEST(Store, ScanStoreChecks) {
  TreeScan scan = TreeScan::create("/r", {});
  const std::string ok = tree_to_bytes(scan);
  ASSERT_TRUE(tree_from_bytes(ok).has_value());

  TreeScan slash = scan;
  // The root check ignores a trailing slash, and the index is keyed by the trimmed path.
  slash.tree.nodes[0].path = "/r/";
  auto accepted = tree_from_bytes(tree_to_bytes(slash));
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(accepted->tree.index.at("/r"), 0u);

  TreeScan other = scan;
  other.tree.nodes[0].path = "/x";
  TreeScan twice = scan;
  // Two nodes with the same path are accepted, and the index then points to the later one.
  twice.tree.nodes.push_back(make_node(0, "/r", 1));
  auto later_wins = tree_from_bytes(tree_to_bytes(twice));
  ASSERT_TRUE(later_wins.has_value());
  EXPECT_EQ(later_wins->tree.index.at("/r"), 1u);

  // The bytes of `ok`: header, root text (4), two optionals, no excludes, the queue with the
  // root (count, text, depth), four counters, at_root, then the node list; done is last.
  const std::size_t at_root = 6 + 4 + 2 + 1 + 6 + 4;
  // The sum is 23. The flag there is a single byte, and a 2 is refused instead of being read as
  // true.
  std::string bad_flag = ok;
  bad_flag[at_root] = 2;
  std::string bad_done = ok;
  bad_done.back() = 2;
  // Keeps everything up to and including at_root, then claims an empty node list; a scan needs at
  // least its root node.
  std::string no_nodes = ok.substr(0, at_root + 1) + leb(0) + std::string(5, '\0');
  std::string opt16_big = ok;
  // Offset 10 is max_depth, behind 6 header bytes and 4 bytes of root text. It is stored plus one,
  // with 0 for unset: 65537 means 65536, which is too large, and 65536 means 65535, the largest
  // value allowed.
  opt16_big.replace(10, 1, leb(65537));
  std::string opt16_max = ok;
  opt16_max.replace(10, 1, leb(65536));

  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"node kind", header('N') + ok.substr(6), false},
      {"first node is not the root", tree_to_bytes(other), false},
      {"at_root 2", bad_flag, false},
      {"done 2", bad_done, false},
      {"trailing byte", ok + std::string(1, '\0'), false},
      {"no nodes", no_nodes, false},
      {"max_depth 65536", opt16_big, false},
      {"max_depth 65535", opt16_max, true},
  };
  for (const auto& c : cases) {
    auto r = tree_from_bytes(c.bytes);
    EXPECT_EQ(r.has_value(), c.accepted) << c.what;
    if (!r) {
      EXPECT_EQ(r.error(), std::errc::invalid_argument) << c.what;
    }
  }
  EXPECT_EQ(tree_from_bytes(opt16_max)->options.max_depth, std::uint16_t{65535});
}

}  // namespace
}  // namespace zelto_scan::store
