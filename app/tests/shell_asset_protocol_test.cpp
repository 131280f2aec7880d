/*
 * Checks serve_asset and parse_range: which paths are answered with bytes, which are refused, and
 * how a Range header shapes the answer. The fixture builds a small tree of real files and links
 * under /tmp, and Scope wraps an AssetGrants in the callback that serve_asset consults, so a test
 * grants first and then asks for paths. Special files are asked for on a second thread, because an
 * open that blocks would otherwise hang the run. The parse table needs no files at all.
 */
#include "zelto_desktop_lib/browse/asset_grants.hpp"
#include "zelto_desktop_lib/shell/asset_protocol.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

using namespace zelto_desktop_lib::shell;
using zelto_desktop_lib::browse::AssetGrants;
namespace fs = std::filesystem;

namespace {

// The protocol asks the application's grants, as the desktop start-up wires it.
struct Scope {
  AssetGrants grants;
  // The lambda captures this, so a Scope has to stay where it was built: in a copy, allows would
  // still ask the grants of the first object. It asks them on every call, so a grant added later
  // counts at once.
  AssetAllows allows = [this](const fs::path& p) { return grants.allows(p); };
  // ASSERT_TRUE leaves this helper but not the test that called it; a failed grant is recorded and
  // the test runs on.
  void grant_tree(const fs::path& p) { ASSERT_TRUE(grants.grant_tree(p)) << p; }
  void grant_file(const fs::path& p) { ASSERT_TRUE(grants.grant_file(p)) << p; }
};

// granted/ holds media.bin (bytes 0..255), a link out and a link in; secret.txt and
// granted-not/ lie beside it.
class AssetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zelto-asset-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ / "granted/sub");
    fs::create_directories(root_ / "granted-not");
    std::string bytes;
    // The byte at offset n has the value n, so the content of a range shows where it was read:
    // bytes 2-5 must come back as 2, 3, 4, 5.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    write(root_ / "granted/media.bin", bytes);
    write(root_ / "granted/sub/a b%.txt", "spaced");
    write(root_ / "granted/sub/plain.txt", "plain");
    write(root_ / "secret.txt", "secret");
    write(root_ / "granted-not/x.txt", "x");
    fs::create_symlink(root_ / "secret.txt", root_ / "granted/escape");
    fs::create_symlink(root_ / "granted/media.bin", root_ / "granted/inside");
    fs::create_symlink(root_ / "granted", root_ / "alias");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // test goes on.
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  // Does no percent-encoding, so it suits names without a percent sign; encoded names are spelled
  // out by hand in the case table.
  std::string url(const fs::path& p) const { return p.string(); }

  fs::path root_;
};

}  // namespace

TEST_F(AssetFixture, NothingIsServedBeforeAGrant) {
  Scope scope;
  EXPECT_EQ(serve_asset(scope.allows, url(root_ / "granted/media.bin"), "").status, 403);
}

TEST_F(AssetFixture, GrantedTreeServesAndResolvedEscapesAreRefused) {
  Scope scope;
  scope.grant_tree(root_ / "granted");
  // Kept as a string so that "-not/x.txt" can be glued on to name the sibling folder; joining with
  // the path operator would put a slash between them.
  const std::string g = (root_ / "granted").string();
  const std::vector<std::pair<std::string, int>> cases = {
      {g + "/media.bin", 200},
      {g + "/sub/a%20b%25.txt", 200},  // percent-encoded name
      {g + "/inside", 200},            // a link that stays inside
      {g + "/sub/../media.bin", 200},  // ".." that stays inside
      {g + "/escape", 403},            // a link that leads out
      {g + "/../secret.txt", 403},
      {g + "/%2E%2E/secret.txt", 403},  // encoded ".."
      {g + "/sub/%2e%2e/%2e%2e/secret.txt", 403},
      {g + "-not/x.txt", 403},  // a sibling sharing the prefix
      {"/etc/passwd", 403},
      {g + "/missing.bin", 404},
      {g + "/sub", 403},  // a folder is no file
      {"relative/path", 404},
      {g + "/media.bin%00.txt", 404},  // a NUL never reaches the system
      {g + "/bad%zzescape", 404},
  };
  // 403 marks a path that resolves to something the grants or the file type rule out; 404 marks
  // one that is missing, relative or cannot be decoded.
  for (const auto& [path, status] : cases) {
    EXPECT_EQ(serve_asset(scope.allows, path, "").status, status) << path;
  }
}

TEST_F(AssetFixture, AFifoInAGrantedFolderIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((root_ / "granted/pipe.jpg").c_str(), 0600), 0);  // nobody writes to it
  Scope scope;
  scope.grant_tree(root_ / "granted");
  // launch::async forces a real thread. A deferred call would not start during wait_for and could
  // never be reported ready.
  auto served = std::async(std::launch::async, [&] {
    return serve_asset(scope.allows, url(root_ / "granted/pipe.jpg"), "").status;
  });
  // Thirty seconds is an upper limit, not a delay: wait_for returns as soon as the answer is
  // there.
  const bool answered = served.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // A writer releases a reader stuck in open, so a failure cannot hang the run.
  if (!answered) ::close(::open((root_ / "granted/pipe.jpg").c_str(), O_WRONLY | O_NONBLOCK));
  EXPECT_TRUE(answered);
  EXPECT_EQ(served.get(), 403);
}

TEST_F(AssetFixture, AGrantThroughALinkNamesTheRealFolder) {
  Scope scope;
  scope.grant_tree(root_ / "alias");
  // This path does not mention the alias, so it is served only if the grant was stored under the
  // folder the link leads to.
  EXPECT_EQ(serve_asset(scope.allows, url(root_ / "granted/media.bin"), "").status, 200);
  EXPECT_EQ(serve_asset(scope.allows, url(root_ / "alias/media.bin"), "").status, 200);
  EXPECT_EQ(serve_asset(scope.allows, url(root_ / "alias/escape"), "").status, 403);
}

TEST_F(AssetFixture, AFileGrantCoversThatFileOnly) {
  Scope scope;
  scope.grant_file(root_ / "granted/media.bin");
  EXPECT_EQ(serve_asset(scope.allows, url(root_ / "granted/media.bin"), "").status, 200);
  EXPECT_EQ(serve_asset(scope.allows, url(root_ / "granted/sub/plain.txt"), "").status, 403);
  // The link has a name that was not granted, but the decision is made on the file it resolves to,
  // which is media.bin.
  EXPECT_EQ(serve_asset(scope.allows, url(root_ / "granted/inside"), "").status,
            200);  // the same file
}

// A FIFO, a socket or a device named like a photo is refused at once; opening a FIFO
// for reading used to wait for a writer that never came, with the window frozen.
TEST_F(AssetFixture, OnlyRegularFilesAreServedAndNothingWaits) {
  const fs::path g = root_ / "granted";
  ASSERT_EQ(::mkfifo((g / "photo.jpg").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = (g / "song.mp3").string();
  // sun_path is a short fixed array. The copy below includes the closing zero byte, hence strictly
  // less than its size.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sock_path.c_str(), sock_path.size() + 1);
  // bind alone creates the socket's entry in the folder; nothing has to listen, as just the file
  // type matters here.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  fs::create_symlink(g / "photo.jpg", g / "link-to-fifo.jpg");

  Scope scope;
  scope.grant_tree(g);
  // With the device itself granted, the grants let it through, so its 403 must come from the check
  // for regular files.
  scope.grant_file("/dev/zero");
  for (const fs::path& p :
       {g / "photo.jpg", g / "song.mp3", g / "link-to-fifo.jpg", fs::path("/dev/zero")}) {
    auto answer =
        std::async(std::launch::async, [&] { return serve_asset(scope.allows, url(p), ""); });
    if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // Free the worker before failing: a writer lets the blocked open return.
      const int w = ::open((g / "photo.jpg").c_str(), O_WRONLY | O_NONBLOCK);
      // The write end stays open until the worker has returned; closing it earlier could take away
      // the writer the worker is waiting for.
      answer.wait();
      if (w >= 0) ::close(w);
      FAIL() << p << " made the server wait";
    }
    const auto r = answer.get();
    EXPECT_EQ(r.status, 403) << p;
    // A refusal carries no open descriptor, so the caller has nothing to read.
    EXPECT_FALSE(r.fd) << p;
  }
  ::close(sock);
}

TEST_F(AssetFixture, RangesAreServedWithTheirHeaders) {
  Scope scope;
  scope.grant_tree(root_ / "granted");
  // Both ends of a range are inclusive: 2-5 is four bytes.
  auto r = serve_asset(scope.allows, url(root_ / "granted/media.bin"), "bytes=2-5");
  ASSERT_EQ(r.status, 206);
  EXPECT_EQ(r.content_range, "bytes 2-5/256");
  EXPECT_EQ(r.file_size, 256u);
  auto body = read_range(r);
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, (std::vector<std::uint8_t>{2, 3, 4, 5}));

  auto whole = serve_asset(scope.allows, url(root_ / "granted/media.bin"), "");
  EXPECT_EQ(whole.status, 200);
  EXPECT_TRUE(whole.content_range.empty());
  // Without a Range header the range field is still filled in and spans the whole file.
  EXPECT_EQ(whole.range.length, 256u);

  // The last valid offset is 255, so a start at 256 cannot be met. The answer then gives just the
  // size, after a star.
  auto beyond = serve_asset(scope.allows, url(root_ / "granted/media.bin"), "bytes=256-");
  EXPECT_EQ(beyond.status, 416);
  EXPECT_EQ(beyond.content_range, "bytes */256");
  EXPECT_FALSE(beyond.fd);
}

// parse_range answers in two layers. No outer value means the range cannot be met; an outer value
// with an empty inner one means the header is ignored and the whole file is served; both present
// give the range. For 256 bytes, "bytes=250-" leaves 256 - 250 = 6 bytes, and "bytes=-16" starts
// at 256 - 16 = 240.
TEST(AssetRanges, ParseTable) {
  struct Case {
    const char* header;
    std::uint64_t size;
    bool satisfiable;
    bool ranged;
    std::uint64_t first, length;
  };
  const Case cases[] = {
      {"", 256, true, false, 0, 0},
      {"bytes=0-0", 256, true, true, 0, 1},
      {"bytes=0-", 256, true, true, 0, 256},
      {"bytes=250-", 256, true, true, 250, 6},
      {"bytes=100-999", 256, true, true, 100, 156},  // end past the file is clipped
      {"bytes=-16", 256, true, true, 240, 16},       // the last 16 bytes
      {"bytes=-1000", 256, true, true, 0, 256},
      {"bytes=1-2, 5-6", 256, true, true, 1, 2},  // the first range only
      {" bytes = 3-4", 256, true, false, 0, 0},   // not the unit we know
      {"items=1-2", 256, true, false, 0, 0},
      {"bytes=5-2", 256, true, false, 0, 0},  // malformed: the whole file
      {"bytes=a-b", 256, true, false, 0, 0},
      {"bytes=-", 256, true, false, 0, 0},
      {"bytes=256-", 256, false, false, 0, 0},
      {"bytes=-0", 256, false, false, 0, 0},
      {"bytes=0-", 0, false, false, 0, 0},
  };
  for (const auto& c : cases) {
    auto r = parse_range(c.header, c.size);
    ASSERT_EQ(r.has_value(), c.satisfiable) << c.header;
    if (!r) continue;
    ASSERT_EQ(r->has_value(), c.ranged) << c.header;
    if (!*r) continue;
    EXPECT_EQ((*r)->first, c.first) << c.header;
    EXPECT_EQ((*r)->length, c.length) << c.header;
  }
}

TEST_F(AssetFixture, OpenRangesComeInBoundedPieces) {
  const fs::path big = root_ / "granted/big.mkv";
  { std::ofstream out(big); }
  // resize_file grows the file without writing data, and the added part reads as zeros. Three
  // times the limit makes sure that the open range below has to be cut.
  fs::resize_file(big, kMaxRangeBytes * 3);
  Scope scope;
  scope.grant_tree(root_ / "granted");
  auto r = serve_asset(scope.allows, big.string(), "bytes=10-");
  ASSERT_EQ(r.status, 206);
  EXPECT_EQ(r.range.length, kMaxRangeBytes);
  // The last offset is inclusive, hence the minus one. The total stays the full file size, so a
  // player can tell that more follows and ask for the next piece.
  EXPECT_EQ(r.content_range, "bytes 10-" + std::to_string(10 + kMaxRangeBytes - 1) + "/" +
                                 std::to_string(kMaxRangeBytes * 3));
  EXPECT_EQ(r.mime, "video/x-matroska");
}
