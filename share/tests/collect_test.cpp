/*
 * Builds small folder trees on disk and compares what collect() and hash_file() report for them
 * with known results: the order of paths, the skip count, digests, totals and errors. A test makes
 * a TempDir, fills it through write(), then runs collect() with options() and a progress hook,
 * whose return value decides whether the work goes on. Some tests use that hook to change files
 * halfway or to cancel. Expected digests come from the b3sum command, so that program must be
 * installed where the tests run.
 */
#include "zelto_share/collect.hpp"

#include <zelto_testsupport/command.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace zelto_share::collect;
using zelto_testsupport::run_command;
using zelto_testsupport::shell_quoted;

// The process id keeps parallel test processes apart, and the counter keeps folders within one
// process apart. The path is set before the constructor body runs, so the body creates the final
// folder.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("share-collect-" + std::to_string(::getpid()) + "-" +
                                               std::to_string(counter()++));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
  // One number shared by all TempDirs of the process: the first folder ends in 0, the next in 1.
  static int& counter() {
    static int n = 0;
    return n;
  }
};

// A file stream does not create folders, so the parents come first. An existing file is truncated,
// which the size-change test relies on to make a file shorter.
void write(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A BLAKE3 digest of 32 bytes is printed as 64 hex characters; cutting there drops the line end.
// The prefix gives the text the same form as the hash field it is compared with.
std::string b3sum(const fs::path& p) {
  const auto out = run_command("b3sum --no-names " + shell_quoted(p.string()));
  return "blake3:" + out.substr(0, 64);
}

// Lets the work run to its end; a hook that returns false cancels it.
const Hook kGo = [](const Progress&) { return true; };

Options options() {
  Options o;
  // A folder with one of these names is left out with its contents and counts as one skipped
  // entry.
  o.hold_names = {"Zelto Holding", "젤토 보관함"};
  return o;
}

TEST(ShareCollect, OrderSkipsAndDigests) {
  TempDir t;
  const auto& r = t.path;
  // Two names that differ in case alone need a file system that tells case apart.
  write(r / "B", "upper");
  write(r / "b", "lower");
  write(r / "aa" / "x.txt", "in aa");
  write(r / "a.txt", "first");
  write(r / "ab", "");
  write(r / ".hidden", "h");
  write(r / ".zelto-hold" / "kept", "k");
  write(r / "Zelto Holding" / "kept", "k");
  write(r / "젤토 보관함" / "kept", "k");
  // The folder "sub" holds nothing else, so it adds one skip and no listed file.
  write(r / "sub" / "_dead-links" / "x", "k");
  write(r / "Zelto Holding.txt", "a file of that name is a file");
  fs::create_symlink(r / "a.txt", r / "link");
  ASSERT_EQ(::mkfifo((r / "fifo").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const auto sock_path = (r / "sock").string();
  // The strict comparison leaves room for the closing zero byte, which the zeroed addr already
  // holds after the copied path.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::copy(sock_path.begin(), sock_path.end(), addr.sun_path);
  // Binding is what puts the socket's entry into the folder, so it must happen before the walk.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  std::vector<Progress> seen;
  auto meta = collect(r, options(), [&seen](const Progress& p) {
    seen.push_back(p);
    return true;
  });
  ::close(sock);
  ASSERT_TRUE(meta.has_value()) << meta.error().text;
  // Plain byte order would put "B" ahead of everything else. Here it follows "ab", so letters are
  // compared without case first and case decides between "B" and "b".
  std::vector<std::string> paths;
  for (const auto& f : meta->files) paths.push_back(f.path);
  // "aa" sorts between "a.txt" and "ab"; "B" comes before "b".
  EXPECT_EQ(paths,
            (std::vector<std::string>{"a.txt", "aa/x.txt", "ab", "B", "b", "Zelto Holding.txt"}));
  // dot file, .zelto-hold, two holding folders, _dead-links, link, FIFO, socket
  EXPECT_EQ(meta->skipped, 8u);
  EXPECT_EQ(meta->file_count, 6u);
  EXPECT_FALSE(meta->truncated);
  EXPECT_EQ(meta->name, r.filename().string());
  for (const auto& f : meta->files) EXPECT_EQ(f.hash, b3sum(r / f.path)) << f.path;
  // The terms are the text lengths, not in listing order: four files of 5 bytes, the empty "ab"
  // and the 29 bytes of "Zelto Holding.txt", 49 together. Skipped entries add nothing.
  EXPECT_EQ(meta->total_bytes, 5u + 5u + 5u + 5u + 0u + 29u);
  ASSERT_FALSE(seen.empty());
  // The hook is called once before anything is counted; the three unsigned counters are added so
  // that one check covers them.
  EXPECT_EQ(seen.front().files + seen.front().bytes_hashed + seen.front().total_bytes, 0u);
  EXPECT_EQ(seen.back().files, 6u);
  EXPECT_EQ(seen.back().bytes_hashed, meta->total_bytes);
}

TEST(ShareCollect, FiveThousandListed) {
  TempDir t;
  // One file more than the list takes. The list stops at 5000 while file_count and total_bytes
  // still include the last file, and truncated tells the two cases apart.
  for (int i = 0; i < 5001; ++i) write(t.path / ("f" + std::to_string(i)), "x");
  Options o = options();
  // Digests are not under test here, so the files need not be read.
  o.hash = false;
  auto meta = collect(t.path, o, kGo);
  ASSERT_TRUE(meta.has_value());
  EXPECT_EQ(meta->files.size(), 5000u);
  EXPECT_EQ(meta->file_count, 5001u);
  EXPECT_EQ(meta->total_bytes, 5001u);
  EXPECT_TRUE(meta->truncated);
}

TEST(ShareCollect, RootsThatAreNoFolder) {
  TempDir t;
  write(t.path / "file", "x");
  auto file = collect(t.path / "file", options(), kGo);
  ASSERT_FALSE(file.has_value());
  // A root that cannot be used is an error of its own kind, so a caller can tell it from a
  // cancelled run.
  EXPECT_FALSE(file.error().cancelled);
  EXPECT_EQ(file.error().text, "폴더가 아니다");
  auto missing = collect(t.path / "missing", options(), kGo);
  ASSERT_FALSE(missing.has_value());
  // This is the system's own wording for a missing path, unlike the text for a root that is a
  // file.
  EXPECT_EQ(missing.error().text, "No such file or directory");
}

TEST(ShareCollect, FolderNames) {
  EXPECT_EQ(folder_name("/"), "/");
  EXPECT_EQ(folder_name("/home/kim/Maps"), "Maps");
  EXPECT_EQ(folder_name("/home/kim/Maps/"), "Maps");
  // ".." is no usable name, so the path comes back whole; a trailing slash, as in the case before,
  // is simply dropped.
  EXPECT_EQ(folder_name("/home/kim/.."), "/home/kim/..");
}

TEST(ShareCollect, AFileSwappedForALinkOrAFifoHasNoDigest) {
  TempDir t;
  write(t.path / "outside", "secret");
  write(t.path / "in" / "a", "aaaa");
  write(t.path / "in" / "b", "bbbb");
  const std::function<bool(std::uint64_t)> go = [](std::uint64_t) { return true; };
  // hash_file() takes paths relative to this open folder, which therefore stays open until the
  // last check.
  auto root = ::open(t.path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(root, 0);
  fs::remove(t.path / "in" / "a");
  // The link leads to an existing, readable file, so a missing digest means the link was refused
  // and not that its target was absent.
  fs::create_symlink(t.path / "outside", t.path / "in" / "a");
  fs::remove(t.path / "in" / "b");
  ASSERT_EQ(::mkfifo((t.path / "in" / "b").c_str(), 0600), 0);
  EXPECT_FALSE(hash_file(root, "in/a", go).has_value());
  // Opened without blocking, so this returns rather than waiting for a writer.
  EXPECT_FALSE(hash_file(root, "in/b", go).has_value());
  fs::remove(t.path / "in" / "a");
  // Here the link is a folder in the middle of the path and "outside" is a regular file. The
  // refusal must cover each part of the path, not the last one alone.
  fs::create_symlink(t.path, t.path / "in-link");
  EXPECT_FALSE(hash_file(root, "in-link/outside", go).has_value());
  ::close(root);
}

TEST(ShareCollect, ChangedSizesFollowWhatWasRead) {
  // The hook runs between the walk and the hashing: there the files change size.
  TempDir t;
  write(t.path / "grows", "12345");
  write(t.path / "shrinks", "1234567890");
  bool changed = false;
  auto meta = collect(t.path, options(), [&](const Progress& p) {
    // A total above zero means the walk has recorded the old sizes, 5 + 10 = 15. The flag makes
    // the rewrite happen once, as later reports also carry a total.
    if (p.total_bytes > 0 && !changed) {
      changed = true;
      write(t.path / "grows", "1234567");
      write(t.path / "shrinks", "12");
    }
    return true;
  });
  ASSERT_TRUE(meta.has_value());
  // Files are in name order, so index 0 is "grows". The recorded sizes give way to the bytes read:
  // 7 + 2 = 9 instead of 15.
  EXPECT_EQ(meta->files[0].bytes, 7u);
  EXPECT_EQ(meta->files[1].bytes, 2u);
  EXPECT_EQ(meta->total_bytes, 9u);
}

TEST(ShareCollect, CancelWithinOneMiBOfReading) {
  TempDir t;
  {
    std::ofstream out(t.path / "big", std::ios::binary);
    // Seeking to one byte before 8 MiB and writing a single byte gives a file of exactly 8 MiB
    // without writing the rest.
    out.seekp((8 << 20) - 1);
    out.put('x');
  }
  std::uint64_t hashed = 0;
  auto meta = collect(t.path, options(), [&](const Progress& p) {
    hashed = p.bytes_hashed;
    return p.bytes_hashed == 0;  // stop at the first hand-over while hashing
  });
  ASSERT_FALSE(meta.has_value());
  EXPECT_TRUE(meta.error().cancelled);
  // hashed holds the count from the last report, the one that cancelled. The bound of 2 MiB leaves
  // slack and is still far below the 8 MiB of the file.
  EXPECT_LE(hashed, 2u << 20);
}

}  // namespace

TEST(ShareCollect, NamesTheServiceRefusesAreLeftOutAndNamed) {
  TempDir t;
  const auto& r = t.path;
  for (const char* name : {"a.txt", "b.txt", "meeting 10:30.txt", "c\\d.txt", "tab\there"}) {
    write(r / name, "x");
  }
  write(r / "sub" / "e.txt", "x");
  write(r / "odd:dir" / "inside.txt", "x");  // the folder goes, and whatever is in it
  write(r / "sub" / "f:g", "x");
  // Each part is allowed; the path as a whole is longer than the service takes.
  fs::path deep = r / "deep";
  std::string deep_rel = "deep";
  // The letters d to i give six parts of 200 characters. With "deep" and "/long.txt" the relative
  // path has 4 + 6 * 201 + 9 = 1219 characters.
  for (char c = 'd'; c < 'j'; ++c) {
    deep /= std::string(200, c);
    deep_rel += "/" + std::string(200, c);
  }
  write(deep / "long.txt", "x");
  std::vector<std::string> left_out;
  auto meta = collect(r, options(), kGo, &left_out);
  ASSERT_TRUE(meta.has_value()) << meta.error().text;
  std::vector<std::string> paths;
  for (const auto& f : meta->files) paths.push_back(f.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"a.txt", "b.txt", "sub/e.txt"}));
  EXPECT_EQ(meta->file_count, 3U);
  // Six entries for six names: "odd:dir" counts once and the file inside it is not counted again.
  EXPECT_EQ(meta->skipped, 6U);
  // The order in which names are reported is not part of this check, so both sides are compared
  // sorted.
  std::sort(left_out.begin(), left_out.end());
  EXPECT_EQ(left_out,
            (std::vector<std::string>{"c\\d.txt", deep_rel + "/long.txt", "meeting 10:30.txt",
                                      "odd:dir", "sub/f:g", "tab\there"}));
}

TEST(ShareCollect, AFencedFileSystemIsNeverWalked) {
  TempDir t;
  write(t.path / "sub" / "a.txt", "x");
  write(t.path / "b.txt", "x");
  struct stat st {};
  ASSERT_EQ(::stat(t.path.c_str(), &st), 0);
  Options o = options();
  // major and minor are also function-like macros; the parameters may share their names because no
  // parenthesis follows them, while the calls with dev do use the macros.
  o.fenced = [dev = st.st_dev](std::uint32_t major, std::uint32_t minor) {
    return major == ::major(dev) && minor == ::minor(dev);
  };
  // Every folder of the fenced device is left out, the one asked for included.
  auto meta = collect(t.path, o, kGo);
  // A fenced root gives an empty result and not an error.
  ASSERT_TRUE(meta.has_value());
  EXPECT_TRUE(meta->files.empty());
  EXPECT_EQ(meta->file_count, 0U);
}
