// Searches of real folders: what is grouped, what hides what, and how a search stops.
#include "zelto_dup/find.hpp"

#include "dup_fixture.hpp"

#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace zelto_dup {
namespace {

using testing::make_dir;
using testing::random_bytes;
using testing::TempDir;
using testing::write_bytes;
using testing::write_file;

constexpr std::uint64_t MiB = 1048576;
namespace fs = std::filesystem;

class Hooks final : public SearchProgress {
 public:
  std::function<void(std::uint64_t)> on_expect;
  std::function<bool(std::uint64_t)> on_sampled;
  std::uint64_t expected = 0;
  std::uint64_t sampled_files = 0;
  std::uint64_t walks = 0;

  bool walked(std::uint64_t, std::uint64_t) override {
    ++walks;
    return false;
  }
  void expect(std::uint64_t files) override {
    expected = files;
    if (on_expect) on_expect(files);
  }
  bool sampled(std::uint64_t bytes) override {
    ++sampled_files;
    return on_sampled ? on_sampled(bytes) : false;
  }
};

std::expected<Found, Error> search(const std::string& root, Hooks& hooks,
                                   std::uint64_t threshold = MiB,
                                   std::vector<std::string> holding = {}) {
  return find(SearchRequest{root, std::move(holding), threshold}, hooks,
              zelto_scan::Fence::from_system());
}

// "kind path path ..." per group, in the answer's order.
std::vector<std::string> described(const Found& f, const std::string& root) {
  std::vector<std::string> out;
  for (const auto& g : f.groups) {
    std::string line = g.kind == GroupKind::folder ? "folder" : "file";
    for (const auto& c : g.copies) line += " " + c.path.substr(root.size() + 1);
    out.push_back(line);
  }
  return out;
}

void put(const TempDir& t, const std::string& rel, std::size_t size, std::uint32_t seed) {
  write_bytes(t / rel, random_bytes(size, seed));
}

TEST(Find, FoldersHideWhatIsBelowThemAndPairsLeadWithTheCoveredCopy) {
  TempDir t;
  for (const char* top : {"X", "Y"}) {
    make_dir(t / top);
    make_dir(t / top + "/s");
    put(t, std::string(top) + "/s/data.bin", 2 * MiB, 1);
    put(t, std::string(top) + "/top.bin", MiB, 2);
  }
  make_dir(t / "Z");
  make_dir(t / "Z/s");
  put(t, "Z/s/data.bin", 2 * MiB, 1);
  // Equal files inside the covered folders and beside them.
  put(t, "loose.bin", MiB, 2);
  Hooks hooks;
  auto f = search(t.path(), hooks);
  ASSERT_TRUE(f) << f.error().text;
  EXPECT_EQ(described(*f, t.path()), (std::vector<std::string>{"folder X Y", "folder X/s Z/s"}));
  EXPECT_EQ(f->groups[0].files, 2u);
  EXPECT_EQ(f->groups[0].bytes, 3 * MiB);
  EXPECT_EQ(f->groups[0].name, "X");
  EXPECT_EQ(f->groups[1].name, "s");
  EXPECT_EQ(f->files_seen, 6u);
  EXPECT_EQ(f->dirs_seen, 6u);
  // X and Y (4 files), X/s Y/s Z/s (3), and two lists of three big files.
  EXPECT_EQ(hooks.expected, 4u + 3 + 6);
}

TEST(Find, ContentsAndCaseDecideAndSmallOrEmptyFoldersNeverGroup) {
  TempDir t;
  for (const char* d : {"same1", "same2", "diff", "small1", "small2", "empty1", "empty2"}) {
    make_dir(t / d);
  }
  put(t, "same1/Movie.MKV", 2 * MiB, 5);
  put(t, "same2/movie.mkv", 2 * MiB, 5);
  put(t, "diff/movie.mkv", 2 * MiB, 6);  // same name and size, other bytes
  write_file(t / "same1/zero", 0);       // an empty file counts
  write_file(t / "same2/zero", 0);
  write_file(t / "diff/zero", 0);
  put(t, "small1/a", 1000, 7);
  put(t, "small2/a", 1000, 7);
  Hooks hooks;
  auto f = search(t.path(), hooks);
  ASSERT_TRUE(f);
  EXPECT_EQ(described(*f, t.path()), (std::vector<std::string>{"folder same1 same2"}));
  EXPECT_EQ(f->groups[0].files, 2u);
}

// The samples are only a first cut: copies that differ outside the windows never group.
// Names of one file (hard links) are one copy, and a folder of such names is its twin.
TEST(Find, EveryByteDecidesAndHardLinksAreOneFile) {
  TempDir t;
  auto bytes = random_bytes(3 * MiB, 5);
  write_bytes(t / "a", bytes);
  bytes[1000000] ^= 0xFF;  // between the first and the middle window
  write_bytes(t / "b", bytes);
  bytes[1000000] ^= 0xFF;
  bytes[2500000] ^= 0xFF;  // between the middle and the last
  write_bytes(t / "c", bytes);
  put(t, "x1", 3 * MiB, 13);
  put(t, "x2", 3 * MiB, 13);
  make_dir(t / "l");
  put(t, "l/one", 2 * MiB, 12);
  fs::create_hard_link(t / "l/one", t / "l/two");
  put(t, "copy", 2 * MiB, 12);
  put(t, "alone", 5 * MiB, 14);
  fs::create_hard_link(t / "alone", t / "alone-link");
  for (const char* d : {"F1", "F3"}) {
    make_dir(t / d);
    put(t, std::string(d) + "/p", 3 * MiB / 2, 15);
    put(t, std::string(d) + "/q", 1000, 16);
  }
  make_dir(t / "F2");
  fs::create_hard_link(t / "F1/p", t / "F2/p");
  fs::create_hard_link(t / "F1/q", t / "F2/q");
  make_dir(t / "G1");
  put(t, "G1/p", 2 * MiB, 17);
  make_dir(t / "G2");
  fs::create_hard_link(t / "G1/p", t / "G2/p");
  Hooks hooks;
  auto f = search(t.path(), hooks);
  ASSERT_TRUE(f) << f.error().text;
  EXPECT_EQ(described(*f, t.path()),
            (std::vector<std::string>{"file x1 x2", "file copy l/one", "folder F1 F3"}));
}

TEST(Find, UnreadableMembersAreLeftOut) {
  TempDir t;
  for (const char* d : {"a", "b", "c"}) {
    make_dir(t / d);
    put(t, std::string(d) + "/f", 2 * MiB, 9);
  }
  make_dir(t / "v1");
  make_dir(t / "v2");
  put(t, "v1/g", 3 * MiB, 10);
  put(t, "v2/g", 3 * MiB, 10);
  put(t, "big1", 5 * MiB, 11);
  put(t, "big2", 5 * MiB, 11);
  put(t, "big3", 5 * MiB, 11);
  Hooks hooks;
  // Between the walk and the reading: c goes, v1 loses its file, big3 changes size.
  hooks.on_expect = [&](std::uint64_t) {
    std::system(("rm -rf '" + (t / "c") + "' '" + (t / "v1/g") + "'").c_str());
    put(t, "big3", 4 * MiB, 11);
  };
  auto f = search(t.path(), hooks);
  ASSERT_TRUE(f);
  EXPECT_EQ(described(*f, t.path()), (std::vector<std::string>{"file big1 big2", "folder a b"}));
}

TEST(Find, RegenerableAndHoldingFoldersStayOut) {
  TempDir t;
  make_dir(t / "app");
  write_file(t / "app/package.json", 2);
  make_dir(t / "app/node_modules");
  make_dir(t / "app/node_modules/lib");
  put(t, "app/node_modules/lib/big.js", 2 * MiB, 3);
  make_dir(t / "lib");
  put(t, "lib/big.js", 2 * MiB, 3);  // equal to the folder inside node_modules
  put(t, "loose.js", 2 * MiB, 3);
  make_dir(t / "held");
  make_dir(t / "held/.Zelto-Hold");
  put(t, "held/.Zelto-Hold/big.js", 2 * MiB, 3);
  make_dir(t / "held/lib");
  put(t, "held/lib/big.js", 2 * MiB, 3);
  make_dir(t / "Zelto Holding");
  put(t, "Zelto Holding/big.js", 2 * MiB, 3);
  Hooks hooks;
  auto f = search(t.path(), hooks, MiB, {t / "Zelto Holding"});
  ASSERT_TRUE(f);
  // lib and held/lib are equal folders (held is blocked, its sub-folder is not); the
  // node_modules copy would pair with loose.js but is never offered, nor are the holding
  // folders.
  EXPECT_EQ(described(*f, t.path()), (std::vector<std::string>{"folder lib held/lib"}));
  ASSERT_EQ(f->regenerable.size(), 1u);
  EXPECT_EQ(f->regenerable[0].path, t / "app/node_modules");
  EXPECT_EQ(f->regenerable[0].kind, "node_modules");
  // The holding folder and .Zelto-Hold are not counted.
  EXPECT_EQ(f->dirs_seen, 6u);
  EXPECT_EQ(f->files_seen, 5u);
}

TEST(Find, StopsInEitherStageAndKeepsNothing) {
  TempDir t;
  for (const char* d : {"a", "b"}) {
    make_dir(t / d);
    put(t, std::string(d) + "/f", 2 * MiB, 1);
  }
  put(t, "g1", 2 * MiB, 2);
  put(t, "g2", 2 * MiB, 2);
  // Each folder's first cut and full reading, then the files' first cut and full reading.
  for (std::uint64_t stop_at : {1u, 3u, 5u, 7u}) {
    Hooks hooks;
    hooks.on_sampled = [&](std::uint64_t) { return hooks.sampled_files == stop_at; };
    auto f = search(t.path(), hooks);
    ASSERT_FALSE(f) << stop_at;
    EXPECT_TRUE(f.error().is_cancel());
    EXPECT_EQ(hooks.sampled_files, stop_at);
  }
}

TEST(Find, RootsThatCannotBeListedFail) {
  TempDir t;
  write_file(t / "file", 3);
  Hooks hooks;
  for (const auto& [root, err] : std::vector<std::pair<std::string, int>>{
           {t / "missing", ENOENT}, {t / "file", ENOTDIR}, {"/proc", EOPNOTSUPP}}) {
    auto f = search(root, hooks);
    ASSERT_FALSE(f) << root;
    EXPECT_EQ(f.error().kind, err == EOPNOTSUPP ? ErrorKind::virtual_root : ErrorKind::system);
    EXPECT_EQ(f.error().code, err) << root;
    EXPECT_EQ(f.error().text, std::generic_category().message(err));
  }
  make_dir(t / "empty");
  auto empty = search(t / "empty", hooks);
  ASSERT_TRUE(empty);
  EXPECT_EQ(zelto_base::record::compact(to_json(*empty)),
            R"({"groups":[],"regenerable":[],"files_seen":0,"dirs_seen":0,"truncated":false})");
}

// Tests run as root, which reads everything; the unreadable folder is met as nobody.
TEST(Find, AnUnreadableSubFolderBlocksItsAncestorsOnly) {
  const passwd* pw = ::getpwnam("nobody");
  if (!pw) GTEST_SKIP() << "no user nobody to drop privileges to";
  TempDir t;
  for (const char* d : {"p", "q"}) {
    make_dir(t / d);
    make_dir(t / d + "/locked", 0700);
    put(t, std::string(d) + "/data", 2 * MiB, 4);
  }
  put(t, "f1", 2 * MiB, 5);
  put(t, "f2", 2 * MiB, 5);
  const uid_t uid = pw->pw_uid;
  const gid_t gid = pw->pw_gid;
  const std::string root = t.path();
  std::string out = testing::run_in_child(
      [&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
          return std::string("nosetuid");
        }
        Hooks hooks;
        auto f = search(root, hooks);
        if (!f) return "fail " + f.error().text;
        std::ostringstream s;
        for (const auto& line : described(*f, root)) s << line << ";";
        s << f->dirs_seen;
        return s.str();
      },
      nullptr);
  if (out == "nosetuid") GTEST_SKIP() << "cannot switch to user nobody";
  // The blocked folders' big files are still compared.
  EXPECT_EQ(out, "file f1 f2;file p/data q/data;4");
}

// A folder met twice (a bind mount of its parent) and a virtual file system are not read;
// what they hold is unknown, so the folders above them never group. Their files still do.
TEST(Find, BindLoopsAndVirtualFileSystemsBlockTheirParents) {
  TempDir t;
  for (const char* d : {"x", "x/loop", "y", "y/loop", "u", "u/proc", "v", "v/proc"}) {
    make_dir(t / d);
  }
  put(t, "x/data", 2 * MiB, 1);
  put(t, "y/data", 2 * MiB, 1);
  put(t, "u/big", 3 * MiB, 2);
  put(t, "v/big", 3 * MiB, 2);
  const std::string root = t.path();
  std::string out = testing::run_in_child(
      [&] {
        if (::unshare(CLONE_NEWNS) != 0) return std::string("skip unshare");
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
          return std::string("skip private");
        }
        if (::mount((root + "/x").c_str(), (root + "/x/loop").c_str(), nullptr, MS_BIND, nullptr) !=
            0) {
          return std::string("skip bind");
        }
        if (::mount("proc", (root + "/v/proc").c_str(), "proc", 0, nullptr) != 0) {
          return std::string("skip proc");
        }
        Hooks hooks;
        // The fence reads this namespace's mount table.
        auto f = find(SearchRequest{root, {}, MiB}, hooks, zelto_scan::Fence::from_system());
        ::umount2((root + "/v/proc").c_str(), MNT_DETACH);
        ::umount2((root + "/x/loop").c_str(), MNT_DETACH);
        if (!f) return "fail " + f.error().text;
        std::ostringstream s;
        for (const auto& line : described(*f, root)) s << line << ";";
        s << f->dirs_seen << " " << f->files_seen << " " << hooks.sampled_files;
        return s.str();
      },
      nullptr);
  if (out.starts_with("skip")) GTEST_SKIP() << "cannot make mounts here: " << out;
  // Only the four big files were read (sampled, then in full): no folder above the mounts
  // was a candidate.
  EXPECT_EQ(out, "file u/big v/big;file x/data y/data;8 4 8");
}

TEST(Find, TheCutKeepsTheFirst200) {
  TempDir t;
  for (int i = 0; i < 201; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%03d", i);
    make_dir(t / name);
    // Distinct small heads in sparse files of one size, just large enough to be sampled.
    for (const char* copy : {"/a", "/b"}) {
      write_bytes(t / name + copy, random_bytes(16, static_cast<std::uint32_t>(i)));
      ASSERT_EQ(::truncate((t / name + copy).c_str(), MiB + 1), 0);
    }
  }
  Hooks hooks;
  auto f = search(t.path(), hooks);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->groups.size(), 200u);
  EXPECT_TRUE(f->truncated);
  EXPECT_EQ(described(*f, t.path())[0], "file p000/a p000/b");
  EXPECT_EQ(described(*f, t.path())[199], "file p199/a p199/b");
  std::system(("rm -rf '" + (t / "p200") + "'").c_str());
  f = search(t.path(), hooks);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->groups.size(), 200u);
  EXPECT_FALSE(f->truncated);
}

TEST(Find, PathsThatAreNotTextAreLeftOut) {
  TempDir t;
  const std::string bad = "bad\xff";
  put(t, "one", 2 * MiB, 8);
  put(t, "two", 2 * MiB, 8);
  put(t, bad, 2 * MiB, 8);
  put(t, "x1", 3 * MiB, 9);
  put(t, bad + "x", 3 * MiB, 9);
  Hooks hooks;
  auto f = search(t.path(), hooks);
  ASSERT_TRUE(f);
  EXPECT_EQ(described(*f, t.path()), (std::vector<std::string>{"file one two"}));
  EXPECT_EQ(f->not_text.size(), 2u);
}

TEST(Threshold, MinMbRules) {
  for (const auto& [in, want] : std::vector<std::pair<std::optional<std::uint32_t>, std::uint64_t>>{
           {std::nullopt, 64 * MiB}, {0u, MiB}, {1u, MiB}, {5000000u, 1048576 * MiB}}) {
    EXPECT_EQ(threshold_bytes(in), want);
  }
}

}  // namespace
}  // namespace zelto_dup
