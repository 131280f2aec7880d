// Folder and media listings: records, orders, the caps, the asset grants, and entries that
// must neither hang nor fail a listing.
#include "browse_fixture.hpp"

#include "zelto_desktop_lib/browse/kind_word.hpp"
#include "zelto_desktop_lib/browse/listing.hpp"
#include "zelto_desktop_lib/browse/order.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace {

using namespace browse_test;
using zelto_desktop_lib::browse::Entry;

TEST(BrowseKind, NamesGiveTheirKindWord) {
  // The text after the last dot decides, without regard to case, so "archive.tar.gz" is judged by
  // "gz". A leading dot counts as well, which makes ".gitignore" text. No dot, or nothing after
  // it, gives "other".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"photo.JPG", "image"}, {"archive.tar.gz", "other"},
      {"README", "other"},    {".gitignore", "text"},
      {"notes.", "other"},    {"clip.MKV", "video"},
      {"song.flac", "audio"}, {"movie.SRT", "subtitle"},
      {"x.jsonl", "text"},    {"a.avif", "image"},
      {"", "other"},          {"x.weba", "audio"},
  };
  for (const auto& [name, kind] : cases) {
    EXPECT_EQ(zelto_desktop_lib::browse::kind_of(name), kind) << name;
  }
}

TEST(BrowseKind, ScanKindDecidesVideoBySize) {
  using zelto_desktop_lib::browse::file_kind;
  // The ending .ts is used for both TypeScript sources and video streams, so the size decides:
  // 1048575 bytes is still text, 1048576 is a video.
  EXPECT_EQ(file_kind("clip.ts", (1u << 20) - 1), "text");
  EXPECT_EQ(file_kind("clip.ts", 1u << 20), "video");
  // A container the name table lacks is still a video for the scan's kinds.
  EXPECT_EQ(file_kind("clip.avi", 10), "video");
}

TEST(BrowseOrder, FoldersFirstThenFullLowerCaseStable) {
  auto file = [](std::string n) { return Entry{n, "/x/" + n, false, 0, {}, "other"}; };
  auto dir = [](std::string n) { return Entry{n, "/x/" + n, true, 0, {}, "folder"}; };
  std::vector<Entry> v = {file("b.txt"), file("alpha.txt"), dir("zeta"),  file("B.txt"),
                          file("Äb"),    file("ab"),        dir("Alpha"), file("a")};
  zelto_desktop_lib::browse::sort_listing(v);
  std::vector<std::string> got;
  for (const auto& e : v) got.push_back(e.name);
  // "a" is a proper prefix of "ab"; "ä" (C3 A4) sorts after every ASCII letter; B.txt and
  // b.txt tie and keep their read order.
  EXPECT_EQ(got, (std::vector<std::string>{"Alpha", "zeta", "a", "ab", "alpha.txt", "b.txt",
                                           "B.txt", "Äb"}));

  std::vector<Entry> m = {file("b"), dir("A"), file("C")};
  zelto_desktop_lib::browse::sort_media(m);
  // Plain byte order would put "C" before "b". Finding it last shows that media names are compared
  // in lower case.
  EXPECT_EQ(m[0].name, "A");
  EXPECT_EQ(m[2].name, "C");
}

TEST(BrowseOrder, LowerCaseIsTheFullUnicodeMapping) {
  using zelto_desktop_lib::browse::lower_name;
  // A character-by-character mapping could not give these results: one character becomes two, and
  // the same capital sigma becomes σ or ς depending on its place in the word.
  EXPECT_EQ(lower_name("\xC4\xB0"), "i\xCC\x87");   // U+0130 gives i and a combining dot
  EXPECT_EQ(lower_name("ΟΔΟΣ ΟΔΟΣ"), "οδος οδος");  // final sigma at the end of each word
  EXPECT_EQ(lower_name("ZETA"), "zeta");
  EXPECT_EQ(lower_name("a\xFF"), "a\xEF\xBF\xBD");  // invalid bytes as U+FFFD
}

TEST(BrowseParent, PathWithoutItsLastComponent) {
  using zelto_desktop_lib::browse::parent_text;
  // No parent and an empty parent are different answers: the root and the empty path give nothing,
  // while a single relative name gives an empty text. Trailing and doubled slashes do not count as
  // components.
  EXPECT_EQ(parent_text("/"), std::nullopt);
  EXPECT_EQ(parent_text(""), std::nullopt);
  EXPECT_EQ(parent_text("/Users"), "/");
  EXPECT_EQ(parent_text("/a/b/"), "/a");
  EXPECT_EQ(parent_text("/a//b"), "/a");
  EXPECT_EQ(parent_text("rel"), "");
}

class ListFolder : public BrowseFixture {};

TEST_F(ListFolder, RecordsInListingOrderAndTheFolderIsGranted) {
  write(at("d/b.txt"), "bb");
  write(at("d/alpha.txt"), "a");
  write(at("d/B.txt"));
  write(at("d/zeta/inner.jpg"), "img");
  write(at("outside.jpg"), "x");
  fs::create_directories(at("d/Sub"));
  fs::create_symlink(at("d/zeta"), at("d/link"));
  fs::create_symlink(at("outside.jpg"), at("d/escape.jpg"));

  auto r = ok("list_folder", {{"path", at("d")}});
  EXPECT_EQ(r["path"], at("d"));
  EXPECT_EQ(r["parent"], root_.string());
  EXPECT_EQ(r["more"], false);
  const auto n = names(r["entries"]);
  // B.txt and b.txt tie on their key: their relative order is the file system's.
  ASSERT_EQ(n.size(), 7u);
  // Places 3 and 4 hold B.txt and b.txt in either order, so they are left out of both comparisons.
  EXPECT_EQ((std::vector<std::string>(n.begin(), n.begin() + 3)),
            (std::vector<std::string>{"Sub", "zeta", "alpha.txt"}));
  EXPECT_EQ((std::vector<std::string>(n.begin() + 5, n.end())),
            (std::vector<std::string>{"escape.jpg", "link"}));

  const auto& alpha = r["entries"][2];
  // Comparing the dumped text checks the order of the members as well as their values. The time is
  // copied from the reply because it differs on each run.
  EXPECT_EQ(alpha.dump(), nlohmann::ordered_json({{"name", "alpha.txt"},
                                                  {"path", at("d/alpha.txt")},
                                                  {"is_dir", false},
                                                  {"bytes", 1},
                                                  {"modified", alpha["modified"]},
                                                  {"kind", "text"}})
                              .dump());
  EXPECT_TRUE(alpha["modified"].is_number_unsigned());
  // A link to a folder is a file of its own size with the kind of its name.
  const auto& link = r["entries"][6];
  EXPECT_EQ(link["is_dir"], false);
  EXPECT_EQ(link["kind"], "other");
  // A symbolic link's own size is the length of the target path it stores, so this shows that the
  // link was not followed.
  EXPECT_EQ(link["bytes"], at("d/zeta").size());
  EXPECT_EQ(r["entries"][0]["kind"], "folder");
  EXPECT_EQ(r["entries"][0]["bytes"], 0);

  // The grant covers the listed folder with everything below it and is checked on the resolved
  // path. d/link/inner.jpg resolves to d/zeta/inner.jpg, still inside, and is allowed.
  EXPECT_TRUE(grants_->allows(at("d/zeta/inner.jpg")));
  EXPECT_TRUE(grants_->allows(at("d/link/inner.jpg")));
  EXPECT_FALSE(grants_->allows(at("outside.jpg")));
  EXPECT_FALSE(grants_->allows(at("d/escape.jpg")));  // resolves outside the grant
  EXPECT_FALSE(grants_->allows(at("d/../outside.jpg")));
  // A fast listing sends no progress.
  EXPECT_TRUE(events_->seen.empty());
}

TEST_F(ListFolder, OddEntriesNeitherHangNorFail) {
  fs::create_directories(at("d"));
  // Opening a pipe for reading blocks until a writer appears. A listing that opened its entries to
  // learn their kind would hang here.
  ASSERT_EQ(::mkfifo(at("d/pipe.mp3").c_str(), 0644), 0);
  write(at("d/locked.txt"), "secret");
  ::chmod(at("d/locked.txt").c_str(), 0);
  fs::create_symlink(at("d/nowhere"), at("d/dangling.srt"));

  const auto started = std::chrono::steady_clock::now();
  auto r = ok("list_folder", {{"path", at("d")}});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(names(r["entries"]),
            (std::vector<std::string>{"dangling.srt", "locked.txt", "pipe.mp3"}));
  // The link has no target, so its kind can only come from its name. The size of the locked file
  // comes from metadata, which needs no right to read the file.
  EXPECT_EQ(r["entries"][0]["kind"], "subtitle");
  EXPECT_EQ(r["entries"][1]["bytes"], 6);
  EXPECT_EQ(r["entries"][2]["kind"], "audio");

  auto media = ok("list_media", {{"path", at("d")}, {"kind", "audio"}});
  EXPECT_EQ(names(media), (std::vector<std::string>{"pipe.mp3"}));
}

// As an unprivileged user: an unreadable file is listed, entries of a folder that can be
// read but not searched have no metadata, and an unreadable folder fails cleanly.
TEST_F(ListFolder, UnreadableEntriesAsAnOrdinaryUser) {
  // Root may read everything, so the permission checks mean something only after switching to
  // another user, and only root can switch.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch users";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  ::chmod(root_.c_str(), 0755);
  // The chmod above is needed because mkdtemp creates the folder with mode 0700, which would keep
  // the other user out of everything below it.
  write(at("d/locked.txt"), "secret");
  ::chmod(at("d/locked.txt").c_str(), 0);
  write(at("d/shut/inner.txt"), "12345");
  fs::create_directories(at("d/noexec"));
  write(at("d/noexec/seen.jpg"), "12345");
  ::chmod(at("d/noexec").c_str(), 0744);  // readable, not searchable, for others
  ::chmod(at("d/shut").c_str(), 0700);
  ::chmod(at("d").c_str(), 0755);

  // Giving up root cannot be undone for the process, so it happens in a child. Test failures noted
  // there would not reach the parent; each failed step therefore ends the child with its own exit
  // code, and _exit skips the cleanup that belongs to the parent.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to change first: after setuid the process no longer has the right to change
    // it.
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(10);
    auto listed = zelto_desktop_lib::browse::list(at("d"));
    // The three entries are noexec, shut and locked.txt. Folders come first, which puts the file
    // at index 2.
    if (!listed || listed->size() != 3) ::_exit(11);
    if ((*listed)[2].name != "locked.txt" || (*listed)[2].bytes != 6) ::_exit(12);
    auto inner = zelto_desktop_lib::browse::list(at("d/noexec"));
    if (!inner || inner->size() != 1) ::_exit(13);
    const auto& seen = (*inner)[0];
    // A folder that can be read but not searched gives up names without metadata, so the size is
    // 0, the time is absent and the kind comes from the name.
    if (seen.bytes != 0 || seen.modified || seen.kind != "image") ::_exit(14);
    auto shut = zelto_desktop_lib::browse::list(at("d/shut"));
    if (shut || shut.error() != std::errc::permission_denied) ::_exit(15);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code, so this has to hold before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ListFolder, StopsAfterTheLimitAndSaysWhetherMoreFollow) {
  using zelto_desktop_lib::browse::kListLimit;
  for (std::size_t i = 0; i < kListLimit; ++i) write(at("d/f" + std::to_string(i)));
  // A folder with exactly the limit must not claim that more follows. The listing has to look for
  // one entry beyond the limit before it can say so.
  auto exact = ok("list_folder", {{"path", at("d")}});
  EXPECT_EQ(exact["entries"].size(), kListLimit);
  EXPECT_EQ(exact["more"], false);

  write(at("d/last"));
  auto over = ok("list_folder", {{"path", at("d")}});
  EXPECT_EQ(over["entries"].size(), kListLimit);
  EXPECT_EQ(over["more"], true);
}

TEST_F(ListFolder, ProgressCountsOnlyGrow) {
  std::vector<std::size_t> counts;
  for (int i = 0; i < 50; ++i) write(at("d/f" + std::to_string(i)));
  auto listed =
      zelto_desktop_lib::browse::list_with(at("d"), [&](std::size_t n) { counts.push_back(n); });
  ASSERT_TRUE(listed);
  ASSERT_EQ(counts.size(), 50u);
  // The callback runs once for each entry with the running count, here 1 to 50.
  for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], i + 1);
}

TEST_F(ListFolder, FailuresAreScanFailed) {
  write(at("file.txt"));
  // A regular file and a missing path fail alike, with the same code and some detail text.
  for (const auto& p : {at("file.txt"), at("missing")}) {
    Answer a = call("list_folder", {{"path", p}});
    ASSERT_EQ(a.kind, Answer::Kind::api_error) << p;
    EXPECT_EQ(a.error.code, "scan-failed");
    EXPECT_FALSE(a.error.detail.empty());
  }
  // An argument of the wrong type is refused by the dispatcher, so it is a different kind of
  // answer from a listing that failed.
  EXPECT_EQ(call("list_folder", {{"path", 3}}).kind, Answer::Kind::dispatch_failure);
}

TEST_F(ListFolder, RootHasNoParent) {
  auto r = ok("list_folder", {{"path", "/"}});
  EXPECT_TRUE(r["parent"].is_null());
  // Granting the root folder covers every absolute path below it, /etc included.
  EXPECT_TRUE(grants_->allows("/etc"));
}

class ListMedia : public BrowseFixture {};

TEST_F(ListMedia, WalkOrderDepthAndKind) {
  write(at("m/b.jpg"));
  write(at("m/A.jpg"));
  write(at("m/notes.txt"));
  write(at("m/x/x1.png"));
  write(at("m/y/y1.png"));
  write(at("m/y/deep/d2.gif"));
  write(at("m/y/deep/deeper/d3.jpg"));  // three levels down: not reached
  auto r = ok("list_media", {{"path", at("m")}, {"kind", "image"}});
  // A folder's own files come first, sorted without regard to case, and its subfolders follow from
  // last to first. y is therefore finished, deep included, before x is visited.
  EXPECT_EQ(names(r), (std::vector<std::string>{"A.jpg", "b.jpg", "y1.png", "d2.gif", "x1.png"}));
  EXPECT_EQ(r[0]["path"], at("m/A.jpg"));
  // The grant reaches further down than the walk does: d3.jpg is not listed but may still be
  // shown.
  EXPECT_TRUE(grants_->allows(at("m/y/deep/deeper/d3.jpg")));

  EXPECT_TRUE(ok("list_media", {{"path", at("m")}, {"kind", "folder"}}).empty());
  // The kind must match exactly, so "Image" finds nothing. A missing folder also gives an empty
  // list here, where list_folder reports an error.
  EXPECT_TRUE(ok("list_media", {{"path", at("m")}, {"kind", "Image"}}).empty());
  EXPECT_TRUE(ok("list_media", {{"path", at("missing")}, {"kind", "image"}}).empty());
}

TEST_F(ListMedia, TsCountsAsVideoOnlyWhenLarge) {
  write(at("v/small.ts"), "x");
  // 1 << 20 bytes is exactly the size from which a .ts file counts as a video; the one-byte file
  // stays text and is left out.
  write(at("v/big.ts"), std::string(1 << 20, 'x'));
  auto r = ok("list_media", {{"path", at("v")}, {"kind", "video"}});
  EXPECT_EQ(names(r), (std::vector<std::string>{"big.ts"}));
}

TEST_F(ListMedia, StopsAtTheLimitInVisitingOrder) {
  // Numbering from 10000 keeps every name at five digits, so text order equals number order.
  for (int i = 0; i < 1500; ++i) write(at("p/a" + std::to_string(10000 + i) + ".jpg"));
  for (int i = 0; i < 1000; ++i) write(at("p/sub/b" + std::to_string(10000 + i) + ".jpg"));
  auto r = ok("list_media", {{"path", at("p")}, {"kind", "image"}});
  // The limit of 2000 runs across folders: all 1500 files of p come first, then 500 of the 1000 in
  // sub, which ends the list at b10499.jpg.
  ASSERT_EQ(r.size(), 2000u);
  EXPECT_EQ(r[1499]["name"], "a11499.jpg");
  EXPECT_EQ(r[1500]["name"], "b10000.jpg");
  EXPECT_EQ(r[1999]["name"], "b10499.jpg");
}

}  // namespace
