/*
 * Builds small directory trees on disk, walks them with Walker and TreeScan, and checks the
 * counters and nodes that come out. A scan is created for a root, passed to run until that reports
 * completion, then moved into finish, which yields the Finished record the checks read. Expected
 * values come from find_counts, from sums worked out by hand, or from a second walk of the same
 * tree. Tests that change the user, the mounts or the disk priority do so in a child process and
 * hand back one string, so the test process keeps its own state.
 */
#include "zelto_scan/walk.hpp"

#include "fixture.hpp"

#include "zelto_platform/ioprio.hpp"

#include <dirent.h>
#include <grp.h>
#include <limits.h>
#include <linux/ioprio.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace zelto_scan {
namespace {

using testing::FindCounts;
using testing::make_dir;
using testing::TempDir;
using testing::write_file;

// The run result has two layers: r is false on an error, while *r is false when a walk stopped
// early. A plain walk has to pass both. The expectation doesn't return, so finish is reached even
// after a failure.
Finished walk_all(const std::string& root, ScanOptions o = {}, unsigned threads = 1) {
  Walker w(threads);
  auto s = TreeScan::create(root, std::move(o));
  auto r = w.run(s);
  EXPECT_TRUE(r && *r);
  return finish(std::move(s));
}

// The pointer points into f.nodes, so it is valid only while that Finished lives unchanged. Null
// means that the path got no node, which some tests expect.
const DirNode* node(const Finished& f, const std::string& path) {
  for (const auto& n : f.nodes) {
    if (n.path == path) return &n;
  }
  return nullptr;
}

// The set drops order and duplicates, so comparisons with it say only which names are present.
std::set<std::string> child_names(const DirNode& n) {
  std::set<std::string> out;
  for (Child c : n.children) out.emplace(c.name);
  return out;
}

// A mixed tree: nested folders, empty folders, links to a folder outside and to a file,
// a fifo and a hard link.
void build_mixed(const TempDir& t) {
  make_dir(t / "music");
  make_dir(t / "music/album");
  write_file(t / "music/album/01.flac", 30000);
  write_file(t / "music/album/02.flac", 31000);
  write_file(t / "music/album/cover.jpg", 900);
  make_dir(t / "code");
  make_dir(t / "code/src");
  make_dir(t / "code/src/deep");
  make_dir(t / "code/src/deep/deeper");
  make_dir(t / "code/src/deep/deeper/deepest");
  write_file(t / "code/src/deep/deeper/deepest/main.rs", 77);
  write_file(t / "code/README", 12);
  make_dir(t / "empty");
  // 12289 bytes is one more than three 4096-byte blocks, so a walk that summed allocated blocks
  // instead of file sizes would give another total.
  write_file(t / "top.pdf", 4096 * 3 + 1);
  // ASSERT macros need a function that returns void, and they leave only this helper, not the test
  // that called it.
  ASSERT_EQ(::symlink("/usr", (t / "usr-link").c_str()), 0);
  ASSERT_EQ(::symlink("top.pdf", (t / "pdf-link").c_str()), 0);
  ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0644), 0);
  // Both names share one inode, in different folders. The comparison with find_counts decides how
  // such a pair has to be counted.
  ASSERT_EQ(::link((t / "top.pdf").c_str(), (t / "music/top-again.pdf").c_str()), 0);
}

TEST(Walk, CountsMatchFind) {
  TempDir t;
  build_mixed(t);
  // The limit of 2 withholds nodes from deeper folders such as code/src/deep, yet the counters and
  // the root's total have to cover the whole tree in both rounds.
  for (std::optional<std::uint16_t> nd :
       {std::optional<std::uint16_t>{}, std::optional<std::uint16_t>{2}}) {
    ScanOptions o;
    o.node_depth = nd;
    auto f = walk_all(t.path(), o);
    FindCounts want = testing::find_counts(t.path());
    EXPECT_EQ(f.dirs, want.dirs);
    EXPECT_EQ(f.files, want.files);
    EXPECT_EQ(f.bytes, want.bytes);
    EXPECT_EQ(f.errors, 0u);
    EXPECT_EQ(f.nodes[0].total_bytes, want.bytes);
  }
  auto f = walk_all(t.path());
  EXPECT_EQ(f.nodes.size(), 9u);  // root + 8 folders, nothing from /usr
  const DirNode* album = node(f, t / "music/album");
  ASSERT_TRUE(album);
  EXPECT_EQ(album->files, 3u);
  ASSERT_EQ(album->kinds.size(), 2u);
  // The order of the two entries is left open: if the first isn't audio, the second is taken.
  // Audio is 30000 + 31000 = 61000 bytes; the 900 bytes of cover.jpg belong to the other kind.
  EXPECT_EQ(album->kinds.entries()[0].kind == kind::Kind::audio ? album->kinds.entries()[0].bytes
                                                                : album->kinds.entries()[1].bytes,
            61000u);
}

TEST(Walk, LinksAreListedButNeverFollowed) {
  TempDir t;
  build_mixed(t);
  auto f = walk_all(t.path());
  const DirNode& root = f.nodes[0];
  bool saw = false;
  for (Child c : root.children) {
    if (c.name == "usr-link") {
      saw = true;
      EXPECT_FALSE(c.is_dir);
    }
  }
  EXPECT_TRUE(saw);
  // A followed link would show up as a node whose path contains the link's name, at whatever
  // depth.
  for (const auto& n : f.nodes) EXPECT_EQ(n.path.find("usr-link"), std::string::npos);
  // The two links count as info files of size 0.
  std::uint32_t info = 0;
  for (const auto& k : root.kinds.entries()) {
    if (k.kind == kind::Kind::info) {
      info = k.files;
      EXPECT_EQ(k.bytes, 0u);
    }
  }
  // The fifo lies in the root as well, so a count of exactly 2 also shows that it isn't booked
  // under info.
  EXPECT_EQ(info, 2u);
}

// Depths run code 1, src 2, deep 3, deeper 4, deepest 5. With a limit of 4 the last folder has no
// node, so the 77 bytes of main.rs go to deeper, which holds no file of its own. The folder
// deepest still appears there as a child.
TEST(Walk, DeepFilesCountIntoTheirDepthFourAncestor) {
  TempDir t;
  build_mixed(t);
  ScanOptions o;
  o.node_depth = 4;
  auto f = walk_all(t.path(), o);
  EXPECT_FALSE(node(f, t / "code/src/deep/deeper/deepest"));
  const DirNode* d4 = node(f, t / "code/src/deep/deeper");
  ASSERT_TRUE(d4);
  EXPECT_EQ(d4->depth, 4u);
  EXPECT_EQ(d4->files, 1u);
  EXPECT_EQ(d4->bytes, 77u);
  EXPECT_EQ(child_names(*d4), (std::set<std::string>{"deepest"}));
}

TEST(Walk, ExcludesSkipWholeSubtreesOnly) {
  TempDir t;
  make_dir(t / "a");
  make_dir(t / "a/b");
  make_dir(t / "a/b/c");
  write_file(t / "a/b/c/x.txt", 10);
  write_file(t / "a/b/y.txt", 20);
  make_dir(t / "a/bc");
  write_file(t / "a/bc/z.txt", 40);
  write_file(t / "a/file.bin", 80);
  ScanOptions o;
  // The first entry has a doubled slash, a "." part and a trailing slash, and still has to match
  // a/b. The folder a/bc begins with the same characters but must stay, so matching goes by whole
  // path parts. The second entry shows that a single file can be excluded too.
  o.excludes = {t.path() + "//a/./b/", t / "a/file.bin"};
  auto f = walk_all(t.path(), o);
  EXPECT_EQ(f.dirs, 2u);  // a, a/bc
  EXPECT_EQ(f.files, 1u);
  // Only z.txt is left: 10 and 20 go with a/b, and 80 goes with file.bin.
  EXPECT_EQ(f.bytes, 40u);
  EXPECT_EQ(child_names(*node(f, t / "a")), (std::set<std::string>{"bc"}));

  ScanOptions everything;
  // Excluding the root itself gives an empty walk that still succeeds, since walk_all expects
  // completion.
  everything.excludes = {t.path()};
  auto none = walk_all(t.path(), everything);
  EXPECT_EQ(none.dirs + none.files, 0u);
}

TEST(Walk, RootErrorsFailTheWalk) {
  TempDir t;
  write_file(t / "file", 1);
  // One Walker serves all three scans, so a failed run must leave it fit for the next.
  Walker w;
  auto missing = TreeScan::create(t / "missing", {});
  auto r = w.run(missing);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().value(), ENOENT);
  auto not_dir = TreeScan::create(t / "file", {});
  r = w.run(not_dir);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().value(), ENOTDIR);
  auto virtual_fs = TreeScan::create("/proc", {});
  r = w.run(virtual_fs);
  ASSERT_FALSE(r);
  // Comparing whole error codes also fixes the category as the generic one, whereas the two checks
  // above look at the number only.
  EXPECT_EQ(r.error(), std::make_error_code(std::errc::operation_not_supported));
}

// Tests run as root, which reads everything; the unreadable cases run as nobody.
TEST(Walk, UnreadableFoldersCountAsErrors) {
  const passwd* pw = ::getpwnam("nobody");
  if (!pw) GTEST_SKIP() << "no user nobody to drop privileges to";
  TempDir t;
  make_dir(t / "open");
  write_file(t / "open/a.txt", 5);
  make_dir(t / "locked", 0700);
  write_file(t / "locked/secret.txt", 100);
  // Mode 0311 gives other users the execute bit without the read bit: they may pass through the
  // folder but not list it, so hidden.txt goes uncounted. The 0700 folders deny both.
  make_dir(t / "noread", 0311);
  write_file(t / "noread/hidden.txt", 100);
  make_dir(t / "closed", 0700);
  // getpwnam returns a pointer to static storage that a later lookup may overwrite, so the ids are
  // copied out here.
  const uid_t uid = pw->pw_uid;
  const gid_t gid = pw->pw_gid;
  const std::string root = t.path();
  int status = 0;
  std::string out = testing::run_in_child(
      [&] {
        // The order matters: setuid comes last because changing the groups needs the privileges it
        // gives up.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
          return std::string("nosetuid");
        }
        Walker w;
        auto s = TreeScan::create(root, {});
        auto r = w.run(s);
        if (!r) return "fail " + r.error().message();
        auto f = finish(std::move(s));
        std::ostringstream ss;
        ss << f.dirs << " " << f.files << " " << f.bytes << " " << f.errors << " "
           << f.nodes.size();
        // As a subfolder, closed only added one to the error counter. As the root of a scan, the
        // same folder makes run fail with EACCES.
        auto closed = TreeScan::create(root + "/closed", {});
        auto rc = w.run(closed);
        ss << " " << (rc ? 0 : rc.error().value());
        return ss.str();
      },
      &status);
  if (out == "nosetuid") GTEST_SKIP() << "cannot switch to user nobody";
  // 4 folders (all listed and noded), one readable file, three folders that fail to open.
  EXPECT_EQ(out, "4 1 5 3 5 " + std::to_string(EACCES));
}

TEST(Walk, OddNamesSurvive) {
  TempDir t;
  const std::string newline = "two\nlines.txt";
  // The bytes ff and fe can't occur in UTF-8, and the lone c3 below starts a two-byte sequence
  // that never ends.
  const std::string bad = std::string("bad\xff\xfe") + ".mp3";
  const std::string badir = std::string("dir\xc3");
  // 251 + 4 = 255 bytes, the longest name common Linux file systems take. The extension is at the
  // very end, so cutting the name short would also lose the video kind.
  const std::string long_name = std::string(251, 'x') + ".mkv";
  ASSERT_EQ(long_name.size(), 255u);
  write_file(t / newline, 3);
  write_file(t / bad, 5);
  make_dir(t / badir);
  write_file(t / badir + "/" + long_name, 7);
  make_dir(t / std::string(255, 'd'));
  auto f = walk_all(t.path());
  auto want = testing::find_counts(t.path());
  EXPECT_EQ(f.dirs, want.dirs);
  EXPECT_EQ(f.files, want.files);
  EXPECT_EQ(f.bytes, 15u);
  EXPECT_EQ(f.errors, 0u);
  const DirNode* d = node(f, t / badir);  // the node keeps the raw bytes
  ASSERT_TRUE(d);
  EXPECT_EQ(d->files, 1u);
  EXPECT_EQ(d->kinds.entries()[0].kind, kind::Kind::video);
  EXPECT_EQ(child_names(*d), (std::set<std::string>{long_name}));
  // Child names are UTF-8, unlike node paths: each invalid byte here becomes one U+FFFD, written
  // EF BF BD, so ff fe turns into two of them. The newline is kept as it is.
  auto names = child_names(f.nodes[0]);
  EXPECT_TRUE(names.contains(newline));
  EXPECT_TRUE(names.contains("bad\xEF\xBF\xBD\xEF\xBF\xBD.mp3"));
  EXPECT_TRUE(names.contains("dir\xEF\xBF\xBD"));
  EXPECT_TRUE(names.contains(std::string(255, 'd')));
}

TEST(Walk, TreesDeeperThanPathMax) {
  TempDir t;
  const std::string comp(250, 'p');
  // The tree is built through folder descriptors because the kernel refuses a single path longer
  // than PATH_MAX. Each step makes and opens the next folder relative to the current one, then
  // closes the current one, so depth doesn't use up descriptors.
  int at = ::open(t.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(at, 0);
  int levels = 0;
  // Each level adds 251 characters. With PATH_MAX at 4096 the target is 12288, so a root path of
  // 20 characters would give 49 levels.
  for (std::size_t len = t.path().size(); len < 3 * PATH_MAX; len += comp.size() + 1) {
    ASSERT_EQ(::mkdirat(at, comp.c_str(), 0755), 0);
    int next = ::openat(at, comp.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(at);
    ASSERT_GE(next, 0);
    at = next;
    ++levels;
  }
  int fd = ::openat(at, "bottom.txt", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "hello", 5), 5);
  ::close(fd);
  ::close(at);
  for (std::optional<std::uint16_t> nd :
       {std::optional<std::uint16_t>{}, std::optional<std::uint16_t>{4}}) {
    ScanOptions o;
    o.node_depth = nd;
    auto f = walk_all(t.path(), o);
    EXPECT_EQ(f.dirs, static_cast<std::uint64_t>(levels));
    EXPECT_EQ(f.files, 1u);
    EXPECT_EQ(f.bytes, 5u);
    EXPECT_EQ(f.errors, 0u);
    EXPECT_EQ(f.nodes[0].total_bytes, 5u);
  }
}

TEST(Walk, StopsAtCheckpointsAndResumesToTheSameResult) {
  TempDir t;
  for (int d = 0; d < 12; ++d) {
    make_dir(t / ("d" + std::to_string(d)));
    for (int i = 0; i < 700; ++i) {
      // Sizes run from 0 to 699 within a folder, so taking one file twice in place of another
      // would change the byte total.
      write_file(t / ("d" + std::to_string(d) + "/f" + std::to_string(i) + ".txt"),
                 static_cast<std::size_t>(i));
    }
  }
  Walker w;
  auto s = TreeScan::create(t.path(), {});
  int stops = 0;
  // Each run carries on from the state kept in s. If it began again at the root, it would meet the
  // first checkpoint every time and the loop would not end.
  for (;;) {
    auto r = w.run(s, [&](const TreeScan& at) {
      // The tick is the entry count divided by 4096, rounded down, so the first stop sees 1 and
      // the second sees 2.
      EXPECT_EQ(at.tree.totals.tick, (at.tree.totals.dirs + at.tree.totals.files) / 4096);
      // Returning false asks the walk to stop; run then returns without an error but with the
      // value false.
      return false;
    });
    ASSERT_TRUE(r);
    if (*r) break;
    ++stops;
  }
  EXPECT_EQ(stops, 2);  // 8412 entries pass 4096 and 8192
  auto resumed = finish(std::move(s));
  auto whole = walk_all(t.path());
  EXPECT_EQ(resumed.files, whole.files);
  EXPECT_EQ(resumed.bytes, whole.bytes);
  EXPECT_EQ(resumed.nodes.size(), whole.nodes.size());
  EXPECT_EQ(resumed.nodes[0].total_bytes, whole.nodes[0].total_bytes);
}

// Read-ahead threads change only the speed: nodes, children order, kinds and counters match.
TEST(Walk, ThreadCountDoesNotChangeTheTree) {
  TempDir t;
  build_mixed(t);
  unsigned seed = 12345;
  // The fixed seed gives the same tree in every run. Unsigned overflow wraps by definition, and
  // the shift keeps the upper 16 bits, which vary better than the low ones of such a generator.
  auto rnd = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  std::vector<std::string> dirs = {t.path()};
  for (int i = 0; i < 400; ++i) {
    // The parent is picked from all folders made so far, so the tree gets both wide and deep. The
    // running number keeps the names unique.
    std::string d = dirs[rnd() % dirs.size()] + "/f" + std::to_string(i);
    make_dir(d);
    dirs.push_back(d);
    for (unsigned j = rnd() % 12; j > 0; --j) {
      write_file(d + "/x" + std::to_string(j) + (j % 3 ? ".jpg" : ".rs"), rnd() % 5000);
    }
  }
  // Root can still read this folder. Any other user gets an error from it, which has to be counted
  // alike for every thread count.
  make_dir(t / "locked", 0000);
  for (std::optional<std::uint16_t> nd :
       {std::optional<std::uint16_t>{}, std::optional<std::uint16_t>{3}}) {
    ScanOptions o;
    o.node_depth = nd;
    // Index 0 is the root, so this is the folder f6, and whatever was built below it drops out
    // too.
    o.excludes = {dirs[7]};
    auto one = walk_all(t.path(), o, 1);
    for (unsigned threads : {2u, 5u}) {
      auto many = walk_all(t.path(), o, threads);
      EXPECT_EQ(many.dirs, one.dirs);
      EXPECT_EQ(many.files, one.files);
      EXPECT_EQ(many.bytes, one.bytes);
      EXPECT_EQ(many.errors, one.errors);
      EXPECT_TRUE(many.nodes == one.nodes) << threads << " threads";
    }
  }
}

// "/" has /proc and /sys below it: they are listed but never read. Everything else in "/"
// but /usr is excluded to keep the walk short.
TEST(Walk, NeverEntersVirtualFileSystems) {
  ScanOptions o;
  o.max_depth = 2;
  o.node_depth = 1;
  DIR* d = ::opendir("/");
  ASSERT_TRUE(d);
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // The entries "." and ".." must not become excludes, since "/." and "/.." name the root
    // itself.
    if (name != "." && name != ".." && name != "proc" && name != "sys" && name != "usr") {
      o.excludes.push_back("/" + name);
    }
  }
  ::closedir(d);
  Walker w;
  auto s = TreeScan::create("/", o);
  ASSERT_TRUE(w.run(s));
  auto f = finish(std::move(s));
  // The four nodes are the root, /proc, /sys and /usr, all within depth 1.
  ASSERT_EQ(f.nodes.size(), 4u);
  const DirNode* proc = node(f, "/proc");
  ASSERT_TRUE(proc);
  EXPECT_TRUE(proc->children.empty());
  const DirNode* sys = node(f, "/sys");
  ASSERT_TRUE(sys);
  EXPECT_TRUE(sys->children.empty());
  // This is the control: /usr lies at the same depth as /proc and /sys, so its children show that
  // the depth limit isn't what leaves those two empty.
  const DirNode* usr = node(f, "/usr");
  ASSERT_TRUE(usr);
  EXPECT_FALSE(usr->children.empty());
}

// Inside a private mount namespace: a bind mount that loops back to its parent, and a procfs
// mounted inside the tree.
TEST(Walk, BindMountLoopsAndMountedProcAreNotReentered) {
  TempDir t;
  make_dir(t / "a");
  write_file(t / "a/one.txt", 11);
  make_dir(t / "a/loop");
  make_dir(t / "proc");
  const std::string root = t.path();
  int status = 0;
  std::string out = testing::run_in_child(
      [&] {
        if (::unshare(CLONE_NEWNS) != 0) return std::string("skip unshare");
        // Mounts may be shared with the parent namespace, even after unshare. Making them all
        // private first keeps the two mounts below from spreading outside the child.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
          return std::string("skip private");
        }
        // The bind mount shows the contents of a again inside a/loop, so reading it would list
        // one.txt a second time.
        if (::mount((root + "/a").c_str(), (root + "/a/loop").c_str(), nullptr, MS_BIND, nullptr) !=
            0) {
          return std::string("skip bind");
        }
        if (::mount("proc", (root + "/proc").c_str(), "proc", 0, nullptr) != 0) {
          return std::string("skip proc");
        }
        Walker w;  // reads this namespace's mount table
        auto s = TreeScan::create(root, {});
        auto r = w.run(s);
        if (!r) return "fail " + r.error().message();
        auto f = finish(std::move(s));
        std::ostringstream ss;
        ss << f.dirs << " " << f.files << " " << f.bytes << " " << f.errors;
        ::umount2((root + "/proc").c_str(), MNT_DETACH);
        ::umount2((root + "/a/loop").c_str(), MNT_DETACH);
        return ss.str();
      },
      &status);
  // Only a refused setup step gives a string that starts with "skip". A failed walk gives "fail"
  // and so breaks the comparison below.
  if (out.starts_with("skip")) GTEST_SKIP() << "cannot make mounts here: " << out;
  // a, a/loop (not re-read), proc (not read); one file.
  EXPECT_EQ(out, "3 1 11 0");
}

// Every thread that reads for a walk started at idle disk priority reads at idle priority too.
TEST(Walk, WorkersTakeTheCallersIoPriority) {
  TempDir t;
  for (int d = 0; d < 8; ++d) {
    make_dir(t / ("d" + std::to_string(d)));
    for (int i = 0; i < 700; ++i)
      write_file(t / ("d" + std::to_string(d) + "/f" + std::to_string(i)), 1);
  }
  std::string out = testing::run_in_child(
      [&] {
        // The guard has to come before the walk, since the workers take their priority from the
        // thread that starts it.
        zelto_platform::IdleIoGuard idle;
        if (!idle.lowered()) return std::string("skip");
        Walker w(6);
        auto s = TreeScan::create(t.path(), {});
        std::ostringstream classes;
        // 8 folders and 700 files in each make 5608 entries, which pass 4096 once. The callback
        // therefore runs once, in the middle of the walk while the workers still exist, and its
        // false ends the walk there.
        auto r = w.run(s, [&](const TreeScan&) {
          DIR* d = ::opendir("/proc/self/task");
          int threads = 0;
          while (const dirent* e = d ? ::readdir(d) : nullptr) {
            if (e->d_name[0] == '.') continue;
            // The C library has no wrapper for this call. Given a thread id, it answers for that
            // one thread; a failure returns -1, whose class isn't idle, so it shows up in the
            // result too.
            const long prio = ::syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, std::atoi(e->d_name));
            if (IOPRIO_PRIO_CLASS(prio) != IOPRIO_CLASS_IDLE) classes << "not idle ";
            ++threads;
          }
          if (d) ::closedir(d);
          classes << threads << " threads";
          return false;
        });
        return r ? classes.str() : std::string("walk failed");
      },
      nullptr);
  if (out == "skip") GTEST_SKIP() << "cannot lower the I/O priority here";
  // The six are the calling thread and five workers, and a single thread at another priority would
  // put "not idle" in front of the count.
  EXPECT_EQ(out, "6 threads");
}

TEST(Fence, BlocksVirtualDevicesButNotTheRootOne) {
  std::vector<zelto_platform::MountRecord> ms(3);
  ms[0].mount_point = "/";
  ms[0].fs_type = "overlay";
  ms[0].dev_minor = 40;
  ms[1].mount_point = "/proc";
  ms[1].fs_type = "proc";
  ms[1].dev_minor = 22;
  ms[2].mount_point = "/tmp";
  ms[2].fs_type = "tmpfs";
  ms[2].dev_minor = 30;
  // All three questions use major 0, so the major number alone can't decide. The proc device 0:22
  // is blocked, while the overlay root 0:40 and the tmpfs 0:30 stay open to the walk.
  auto f = Fence::from_mounts(ms);
  EXPECT_FALSE(f.blocks(0, 40));
  EXPECT_TRUE(f.blocks(0, 22));
  EXPECT_FALSE(f.blocks(0, 30));
}

}  // namespace
}  // namespace zelto_scan
