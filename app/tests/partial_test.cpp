/*
 * Tests the file that keeps an unfinished scan so that its walk can go on later. The file is a
 * 16-byte header (magic, start time, key length), then the key, then the deflated scan.
 * partial_root reads only the key and leaves the file alone, whereas load_partial reads everything
 * and moves a file it cannot use to a name ending in ".bad". The tests therefore call partial_root
 * before load_partial wherever both look at a damaged file. Files that save_partial would not
 * write are put together byte by byte with the helpers below.
 */
#include "zelto_desktop_lib/cache/partial.hpp"

#include "zelto_base/atomic_file.hpp"
#include "zelto_base/file_read.hpp"
#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_scan/deflate.hpp"
#include "zelto_scan/store.hpp"
#include "zelto_scan/walk.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace zelto_desktop_lib::cache {
namespace {

namespace fs = std::filesystem;

// Owns a fresh folder for the length of a test and removes it with all its contents.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/zelto-partial-XXXXXX";
    // mkdtemp replaces the X's inside tmpl and returns that same array, so the path has to be
    // copied before the constructor ends.
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    // With an error_code, remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Creates the parent folders first, since the cache folder does not exist in a new TempDir. The
// stream closes at the end of the statement, so the bytes can be read once this returns.
void put_file(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes the lowest byte first, in exactly `bytes` bytes: le(5, 4) is 05 00 00 00. Higher bits
// that do not fit are dropped.
std::string le(std::uint64_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return out;
}

// A partial file put together by hand: the header's key and the scan may disagree.
std::string partial_bytes(std::string_view key_bytes, std::uint64_t started_at,
                          std::string_view body) {
  return std::string(kPartialMagic) + le(started_at, 8) + le(key_bytes.size(), 4) +
         std::string(key_bytes) + std::string(body);
}

// Gives the part after the key, made as save_partial makes it, so that tests can pair a good scan
// with a wrong header or damage the stream.
std::string deflated_scan(const zelto_scan::TreeScan& scan) {
  return *zelto_scan::store::deflate(zelto_scan::store::tree_to_bytes(scan));
}

TEST(Partial, SaveLoadRoundTripOfAWalkInProgress) {
  TempDir t;
  const fs::path tree = t.path() / "tree";
  for (const char* d : {"tree", "tree/a", "tree/a/b", "tree/c"}) fs::create_directory(t.path() / d);
  put_file(tree / "a/song.mp3", "12345");
  put_file(tree / "c/x.txt", "x");

  zelto_scan::ScanOptions o;
  o.node_depth = 4;
  // The root is given with a trailing slash; the key in the header is expected without it.
  zelto_scan::TreeScan scan = zelto_scan::TreeScan::create(tree.string() + "/", o);
  zelto_scan::Walker walker;
  // Two single steps instead of run, so that the scan is saved in the middle of its walk.
  ASSERT_TRUE(walker.step(scan).has_value());
  ASSERT_TRUE(walker.step(scan).has_value());

  const fs::path data = t.path() / "data" / "deeper";  // made with its parents
  ASSERT_TRUE(save_partial(data, scan, 1767000000).has_value());
  const fs::path file = partial_path(data);
  EXPECT_EQ(file, data / "scan-cache" / "partial.scan");
  // No temporary file may stay behind beside the finished one.
  EXPECT_FALSE(fs::exists(data / "scan-cache" / "partial.tmp"));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The file lists the user's folders, so only the owner may read or write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto bytes = zelto_base::file_read::whole(file, 1 << 30);
  ASSERT_TRUE(bytes.has_value());
  auto header = read_partial_header(*bytes);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->key, tree.string());
  EXPECT_EQ(header->started_at, 1767000000u);
  // Looks at the raw bytes 4 to 11 as well, because a writer and reader that shared a wrong layout
  // would still agree with each other.
  EXPECT_EQ(bytes->substr(4, 8), le(1767000000, 8));
  EXPECT_EQ(*zelto_scan::store::inflate(header->rest), zelto_scan::store::tree_to_bytes(scan));
  EXPECT_EQ(partial_root(data), tree.string());

  auto loaded = load_partial(data);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->started_at, 1767000000u);
  EXPECT_EQ(zelto_scan::store::tree_to_bytes(loaded->scan), zelto_scan::store::tree_to_bytes(scan));
  // Loading a good file leaves it in place; only drop_partial or a failed load takes it away.
  EXPECT_TRUE(fs::exists(file));

  // Saving again replaces the file.
  ASSERT_TRUE(save_partial(data, scan, 5).has_value());
  EXPECT_EQ(load_partial(data)->started_at, 5u);

  // The resumed walk finishes like the one that was never stopped.
  zelto_scan::TreeScan resumed = std::move(loaded->scan);
  // The walker never stepped `resumed`, so whatever it needs to go on must have come back from the
  // file within the scan. The scan that stayed in memory is finished too, as the measure for the
  // other.
  ASSERT_TRUE(walker.run(scan).has_value());
  ASSERT_TRUE(walker.run(resumed).has_value());
  EXPECT_EQ(zelto_scan::store::encode_nodes(zelto_scan::finish(std::move(resumed)).nodes),
            zelto_scan::store::encode_nodes(zelto_scan::finish(std::move(scan)).nodes));

  drop_partial(data);
  EXPECT_FALSE(fs::exists(file));
  drop_partial(data);  // a missing file is fine
  EXPECT_FALSE(load_partial(data).has_value());
  EXPECT_FALSE(partial_root(data).has_value());
}

// The fixed part is 4 + 8 + 4 = 16 bytes, so 15 bytes are refused and 16 with an empty key are
// accepted. With the key "/a" the header ends at byte 18, and cutting to 17 leaves half the key. A
// length of 2^32-1 must not wrap: 16 + 0xffffffff is 15 in 32 bits, which would seem to fit into
// the file.
TEST(Partial, HeaderRules) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> key;
    std::size_t rest = 0;
  };
  const std::vector<Case> cases = {
      {"15 bytes", partial_bytes("", 1, "").substr(0, 15), std::nullopt},
      {"empty key", partial_bytes("", 1, ""), std::string()},
      {"key and rest", partial_bytes("/a", 1, "xyz"), std::string("/a"), 3},
      {"other magic", "ZLTQ" + partial_bytes("/a", 1, "").substr(4), std::nullopt},
      {"key past the end", partial_bytes("/a", 1, "").substr(0, 17), std::nullopt},
      {"key length 2^32-1", "ZLTP" + le(1, 8) + le(0xffffffff, 4) + "/a", std::nullopt},
      {"key not UTF-8", partial_bytes("/a\xff", 1, ""), std::nullopt},
  };
  for (const auto& c : cases) {
    auto h = read_partial_header(c.bytes);
    // Must stop on a mismatch, because the checks below dereference both optionals.
    ASSERT_EQ(h.has_value(), c.key.has_value()) << c.what;
    if (h) {
      EXPECT_EQ(h->key, *c.key) << c.what;
      EXPECT_EQ(h->rest.size(), c.rest) << c.what;
    }
  }
}

// Each file is bad in one way. Where only the body is damaged, or belongs to another root,
// partial_root still gives the key, because it does not look past the header. load_partial must
// refuse every row.
TEST(Partial, DamagedOrForeignFilesAreDeleted) {
  const zelto_scan::TreeScan b = zelto_scan::TreeScan::create("/b", {});
  const std::string good_body = deflated_scan(b);
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> root;  // what partial_root still reads
  };
  // The last row inflates without error but holds encoded nodes instead of a whole scan, so a
  // sound stream alone is not enough. In the row with key "/a" both parts are sound, and only the
  // comparison of the key with the scan's root "/b" fails.
  const std::vector<Case> cases = {
      {"15 bytes", partial_bytes("/b", 1, good_body).substr(0, 15), std::nullopt},
      {"other magic", "ZLTT" + partial_bytes("/b", 1, good_body).substr(4), std::nullopt},
      {"key not UTF-8", partial_bytes("/b\xff", 1, good_body), std::nullopt},
      {"key of another root", partial_bytes("/a", 1, good_body), "/a"},
      {"corrupt stream", partial_bytes("/b", 1, "\x07garbage"), "/b"},
      {"stream cut short", partial_bytes("/b", 1, good_body.substr(0, good_body.size() - 2)), "/b"},
      {"not a scan store",
       partial_bytes("/b", 1,
                     *zelto_scan::store::deflate(zelto_scan::store::encode_nodes(b.tree.nodes))),
       "/b"},
  };
  for (const auto& c : cases) {
    // A new folder for each row, so that a ".bad" file from the row before cannot satisfy the
    // check.
    TempDir t;
    put_file(partial_path(t.path()), c.bytes);
    EXPECT_EQ(partial_root(t.path()), c.root) << c.what;
    // Asking for the root must not move the file; that is left to load_partial, two lines down.
    EXPECT_TRUE(fs::exists(partial_path(t.path()))) << c.what;
    EXPECT_FALSE(load_partial(t.path()).has_value()) << c.what;
    EXPECT_FALSE(fs::exists(partial_path(t.path()))) << c.what;
    // The rejected file is kept byte for byte under the new name.
    EXPECT_EQ(*zelto_base::file_read::whole(partial_path(t.path()).string() + ".bad", 1 << 30),
              c.bytes)
        << c.what;
    EXPECT_FALSE(partial_root(t.path()).has_value()) << c.what;
  }
}

TEST(Partial, LongKeysAndTrailingSeparators) {
  TempDir t;
  // A key longer than the first 4096-byte read is found by reading the whole file.
  const std::string long_root = "/" + std::string(4999, 'k');
  // The root is 5000 bytes long, so behind the 16 fixed bytes the key ends at byte 5016.
  const zelto_scan::TreeScan long_scan = zelto_scan::TreeScan::create(long_root, {});
  ASSERT_TRUE(save_partial(t.path(), long_scan, 9).has_value());
  EXPECT_EQ(partial_root(t.path()), long_root);
  ASSERT_TRUE(load_partial(t.path()).has_value());

  // A root stored with a trailing separator matches its key without one.
  zelto_scan::TreeScan data = zelto_scan::TreeScan::create("/Volumes/Data", {});
  // The root is set by hand and the header is written separately, so the scan has the separator
  // and the key does not. load_partial has to compare the key with key(root), and must hand back
  // the root unchanged.
  data.root = "/Volumes/Data/";
  EXPECT_EQ(key(data.root), "/Volumes/Data");
  put_file(partial_path(t.path()), partial_bytes("/Volumes/Data", 3, deflated_scan(data)));
  auto loaded = load_partial(t.path());
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->scan.root, "/Volumes/Data/");
  EXPECT_EQ(loaded->started_at, 3u);
}

// Opening a FIFO for reading normally blocks until someone opens it for writing, and /dev/zero
// never ends, so a plain open and read would hang here. Both functions must give up at once, and
// load_partial must still clear the place.
TEST(Partial, WhatIsNoFileIsMovedAsideWithoutWaiting) {
  TempDir t;
  const fs::path file = partial_path(t.path());
  const fs::path bad = file.string() + ".bad";
  fs::create_directories(file.parent_path());
  // The lambdas return void because ASSERT_EQ leaves its function with a plain return. Each
  // expects nothing at `file`, which holds because load_partial moved the previous thing away.
  const std::vector<std::function<void()>> makers = {
      [&] { fs::create_directories(file); },                // a folder where the file should be
      [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },  // a FIFO nobody writes
      [&] { fs::create_symlink("/dev/zero", file); },       // endless bytes
  };
  for (const auto& make : makers) {
    fs::remove_all(bad);
    make();
    EXPECT_FALSE(partial_root(t.path()).has_value());
    EXPECT_FALSE(load_partial(t.path()).has_value());
    // symlink_status looks at the link itself; a plain exists would follow it to /dev/zero.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(bad)));
  }
  // With the obstacle moved aside, the next save can use the place again.
  EXPECT_TRUE(save_partial(t.path(), zelto_scan::TreeScan::create("/b", {}), 1).has_value());
}

// The data folder is a regular file here, so nothing can be created below it. Unlike a folder
// without write permission, this fails for root as well.
TEST(Partial, SaveFailsWhenTheCacheFolderCannotBeMade) {
  TempDir t;
  put_file(t.path() / "file", "x");
  auto r = save_partial(t.path() / "file", zelto_scan::TreeScan::create("/b", {}), 1);
  EXPECT_FALSE(r.has_value());
}

}  // namespace
}  // namespace zelto_desktop_lib::cache
