// The parallel walk against the single-threaded order: on generated trees the stored scan at
// every checkpoint, the finished node store and the counters are byte for byte the same, also
// when the walk is stopped at each checkpoint, stored, loaded and resumed.
#include "zelto_scan/store.hpp"
#include "zelto_scan/walk.hpp"

#include "fixture.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace zelto_scan {
namespace {

using testing::make_dir;
using testing::TempDir;
using testing::write_file;

// What a walk leaves behind: the scan store at each checkpoint, then the finished tree.
struct Trace {
  std::vector<std::string> checkpoints;
  std::string nodes;
  std::uint64_t dirs = 0, files = 0, bytes = 0, errors = 0;
  std::string failure;

  friend bool operator==(const Trace&, const Trace&) = default;
};

void end_trace(Trace& t, TreeScan&& scan) {
  Finished f = finish(std::move(scan));
  t.nodes = store::encode_nodes(f.nodes);
  t.dirs = f.dirs;
  t.files = f.files;
  t.bytes = f.bytes;
  t.errors = f.errors;
}

// The reference: one folder at a time, entry by entry, on this thread.
Trace single_threaded(const std::string& root, const ScanOptions& o) {
  Trace t;
  Walker w(1);
  TreeScan scan = TreeScan::create(root, o);
  while (!scan.done) {
    if (auto r = w.step(scan); !r) {
      t.failure = r.error().message();
      return t;
    }
    if (scan.done) break;
    const std::uint64_t step = (scan.tree.totals.dirs + scan.tree.totals.files) / 4096;
    if (step != scan.tree.totals.tick) {
      scan.tree.totals.tick = step;
      t.checkpoints.push_back(store::tree_to_bytes(scan));
    }
  }
  end_trace(t, std::move(scan));
  return t;
}

// The parallel walk; with `resume`, it stops at every checkpoint and goes on from the stored
// bytes, as a new process would. A budget of 0 holds the workers back all the time.
Trace parallel(const std::string& root, const ScanOptions& o, unsigned threads, bool resume,
               std::size_t min_budget = Walker::kDefaultMinBudget) {
  Trace t;
  Walker w(Fence::from_system(), MountPoints::from_system(), threads, min_budget);
  TreeScan scan = TreeScan::create(root, o);
  for (;;) {
    auto r = w.run(scan, [&](const TreeScan& at) {
      t.checkpoints.push_back(store::tree_to_bytes(at));
      return !resume;
    });
    if (!r) {
      t.failure = r.error().message();
      return t;
    }
    if (*r) break;
    auto loaded = store::tree_from_bytes(t.checkpoints.back());
    if (!loaded) {
      t.failure = "stored scan does not load";
      return t;
    }
    scan = std::move(*loaded);
  }
  end_trace(t, std::move(scan));
  return t;
}

std::string odd_name(std::mt19937& rng, int i) {
  static const char* const kOdd[] = {"two\nlines",  "bad\xff\xfe",  " lead",           "trail ",
                                     "caf\xc3\xa9", "\xe6\x97\xa5", ".hidden",         "a.b.c.mp3",
                                     "-dash.jpg",   "tab\there",    "\xc3(broken).rs", "q?*.pdf"};
  const auto pick = rng() % 16;
  if (pick < std::size(kOdd)) return kOdd[pick] + std::to_string(i);
  if (pick == 12)
    return std::string(250 - std::to_string(i).size(), 'n') + std::to_string(i) + ".mkv";
  static const char* const kExt[] = {".jpg", ".flac", ".rs", ".pdf", "", ".zip", ".mp4", ".txt"};
  return "f" + std::to_string(i) + kExt[rng() % std::size(kExt)];
}

// A random tree: folders of random width and depth, empty ones, links to folders, files and
// nowhere, hard links, a fifo, folders that may not be read or searched (they matter when the
// walk runs as an ordinary user), and one folder large enough to be shared between threads.
// Returns some of its paths to exclude.
std::vector<std::string> grow_tree(const std::string& root, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::pair<std::string, int>> dirs = {{root, 0}};
  std::vector<std::string> files;
  int n = 0;
  for (int i = 0; i < 600; ++i) {
    const auto& [parent, depth] = dirs[rng() % dirs.size()];
    if (depth >= 9) continue;
    const std::string d =
        parent + "/" + (rng() % 5 == 0 ? odd_name(rng, n++) : "d" + std::to_string(n++));
    make_dir(d);
    dirs.emplace_back(d, depth + 1);
    for (unsigned k = rng() % 30; k > 0; --k) {
      const std::string f = d + "/" + odd_name(rng, n++);
      write_file(f, rng() % 3 == 0 ? 0 : rng() % 2'000'000);
      files.push_back(f);
    }
  }
  const std::string big = dirs[1 + rng() % (dirs.size() - 1)].first;
  for (int k = 0; k < 7000; ++k) {
    const std::string name = big + "/big-" + std::string(30, 'b') + std::to_string(k);
    if (k % 500 == 7) {
      make_dir(name);
      write_file(name + "/inside.txt", static_cast<std::size_t>(k));
    } else {
      write_file(name + (k % 3 ? ".jpg" : ".log"), static_cast<std::size_t>(k) * 13);
    }
  }
  for (int k = 0; k < 12; ++k) {
    const std::string at = dirs[rng() % dirs.size()].first + "/link" + std::to_string(n++);
    const std::string& to = k % 3 == 0   ? dirs[rng() % dirs.size()].first
                            : k % 3 == 1 ? files[rng() % files.size()]
                                         : std::string("/nowhere/at/all");
    EXPECT_EQ(::symlink(to.c_str(), at.c_str()), 0);
    const std::string& f = files[rng() % files.size()];
    ::link(f.c_str(), (dirs[rng() % dirs.size()].first + "/hard" + std::to_string(n++)).c_str());
  }
  EXPECT_EQ(::mkfifo((root + "/pipe").c_str(), 0644), 0);
  for (mode_t mode : {0000, 0444, 0311, 0700}) {
    const std::string d = dirs[1 + rng() % (dirs.size() - 1)].first + "/m" + std::to_string(n++);
    make_dir(d);
    write_file(d + "/x.txt", 5);
    make_dir(d + "/sub");
    ::chmod(d.c_str(), mode);
  }
  std::vector<std::string> excludes = {dirs[1 + rng() % (dirs.size() - 1)].first + "/",
                                       files[rng() % files.size()], root + "/./nothing"};
  return excludes;
}

std::vector<ScanOptions> option_sets(const std::vector<std::string>& excludes) {
  std::vector<ScanOptions> out(5);
  out[0].node_depth = 4;
  out[1].excludes = excludes;
  out[1].node_depth = 4;
  out[2].node_depth = 2;
  out[2].max_depth = 5;
  out[3].max_depth = 1;
  out[4].excludes = excludes;  // a node for every folder
  return out;
}

// Compares every option set and thread count; returns what differed, empty when all agree.
std::string compare_walks(const std::string& root, const std::vector<std::string>& excludes) {
  std::ostringstream diff;
  int i = 0;
  for (const ScanOptions& o : option_sets(excludes)) {
    const Trace want = single_threaded(root, o);
    if (!want.failure.empty()) return "reference failed: " + want.failure;
    struct Run {
      const char* name;
      unsigned threads;
      bool resume;
      std::size_t budget;
    };
    for (const Run r : {Run{"1 thread", 1, false, Walker::kDefaultMinBudget},
                        Run{"15 threads", 15, false, Walker::kDefaultMinBudget},
                        Run{"15 threads, resumed", 15, true, Walker::kDefaultMinBudget},
                        Run{"15 threads, no budget", 15, false, 0}}) {
      if (!(parallel(root, o, r.threads, r.resume, r.budget) == want)) {
        diff << "options " << i << ", " << r.name << "; ";
      }
    }
    ++i;
  }
  return diff.str();
}

TEST(WalkOrder, ParallelWalksStoreWhatTheSingleThreadedOrderStores) {
  TempDir t;
  const std::string out = testing::run_in_child(
      [&] {
        testing::private_tmpfs(t.path());
        std::string diff;
        for (unsigned seed : {1u, 2u, 3u}) {
          const std::string root = t / ("seed" + std::to_string(seed));
          make_dir(root);
          const auto excludes = grow_tree(root, seed);
          const std::string d = compare_walks(root, excludes);
          if (!d.empty()) diff += "seed " + std::to_string(seed) + ": " + d;
        }
        return diff;
      },
      nullptr);
  EXPECT_EQ(out, "");
}

// Run as nobody, the unreadable and unsearchable folders count errors, and still agree.
TEST(WalkOrder, FoldersAnOrdinaryUserCannotReadAgreeToo) {
  const passwd* pw = ::getpwnam("nobody");
  if (!pw) GTEST_SKIP() << "no user nobody";
  TempDir t;
  const std::string out = testing::run_in_child(
      [&] {
        testing::private_tmpfs(t.path());
        const auto excludes = grow_tree(t.path(), 4);
        if (::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 ||
            ::setuid(pw->pw_uid) != 0) {
          return std::string("nosetuid");
        }
        ScanOptions o;
        o.node_depth = 4;
        if (single_threaded(t.path(), o).errors < 4) return std::string("too few errors");
        return compare_walks(t.path(), excludes);
      },
      nullptr);
  if (out == "nosetuid") GTEST_SKIP() << "cannot switch to user nobody";
  EXPECT_EQ(out, "");
}

// Short of file descriptors, sub-folders are opened by their paths: nothing else changes.
TEST(WalkOrder, FewDescriptorsChangeNothing) {
  TempDir t;
  const std::string out = testing::run_in_child(
      [&] {
        testing::private_tmpfs(t.path());
        const auto excludes = grow_tree(t.path(), 5);
        rlimit few{48, 48};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return std::string("no rlimit");
        return compare_walks(t.path(), excludes);
      },
      nullptr);
  EXPECT_EQ(out, "");
}

TEST(WalkOrder, TotalsEqualFindOnUsrShare) {
  const std::string root = "/usr/share";
  Walker w;
  TreeScan scan = TreeScan::create(root, {{}, std::nullopt, 4});
  ASSERT_TRUE(w.run(scan));
  const Finished f = finish(std::move(scan));
  const auto want = testing::find_counts(root);
  EXPECT_EQ(f.dirs, want.dirs);
  EXPECT_EQ(f.files, want.files);
  EXPECT_EQ(f.bytes, want.bytes);
  EXPECT_EQ(f.errors, 0u);
}

// Each folder is opened relative to its parent: a chain far deeper than any path may be long.
// On a private tmpfs where one may be mounted: removing 10,000 nested folders from a busy disk
// can take half a minute.
TEST(WalkOrder, TenThousandDeepChain) {
  TempDir t;
  const std::string out = testing::run_in_child(
      [&] {
        testing::private_tmpfs(t.path());
        int at = ::open(t.path().c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < 10'000 && at >= 0; ++i) {
          if (i % 1000 == 0) ::close(::openat(at, "f.txt", O_WRONLY | O_CREAT, 0644));
          ::mkdirat(at, "d", 0755);
          const int next = ::openat(at, "d", O_RDONLY | O_DIRECTORY);
          ::close(at);
          at = next;
        }
        if (at < 0) return std::string("could not build the chain");
        ::close(at);
        Walker w;
        TreeScan scan = TreeScan::create(t.path(), {{}, std::nullopt, 4});
        if (!w.run(scan)) return std::string("walk failed");
        const Finished f = finish(std::move(scan));
        std::ostringstream ss;
        ss << f.dirs << " dirs, " << f.files << " files, " << f.errors << " errors, "
           << f.nodes.size() << " nodes, " << f.nodes.back().files << " below the last";
        return ss.str();
      },
      nullptr);
  EXPECT_EQ(out, "10000 dirs, 10 files, 0 errors, 5 nodes, 9 below the last");
}

// A folder deeper than any node, bind-mounted inside itself, in a private mount namespace. The
// walk stops at the checkpoint right after reading it and resumes from the stored bytes: the
// folders entered before are known again, so the loop is not entered and nothing counts twice.
TEST(WalkOrder, ResumedWalkDoesNotReenterABindMountLoop) {
  TempDir t;
  std::string x = t.path();
  for (const char* part : {"a", "b", "c", "d", "e", "x"}) make_dir(x += std::string("/") + part);
  for (int k = 0; k < 5000; ++k) write_file(x + "/f" + std::to_string(k), 3);
  make_dir(x + "/sub");
  make_dir(x + "/sub/self");
  int status = 0;
  const std::string out = testing::run_in_child(
      [&] {
        if (::unshare(CLONE_NEWNS) != 0) return std::string("skip unshare");
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
          return std::string("skip private");
        }
        if (::mount(x.c_str(), (x + "/sub/self").c_str(), nullptr, MS_BIND, nullptr) != 0) {
          return std::string("skip bind");
        }
        std::ostringstream ss;
        for (unsigned threads : {1u, 15u}) {
          const Trace once = parallel(t.path(), {{}, std::nullopt, 4}, threads, false);
          const Trace resumed = parallel(t.path(), {{}, std::nullopt, 4}, threads, true);
          ss << once.files << " " << once.dirs << " " << (once == resumed) << " "
             << resumed.checkpoints.size() << ";";
        }
        ::umount2((x + "/sub/self").c_str(), MNT_DETACH);
        return ss.str();
      },
      &status);
  if (out.starts_with("skip")) GTEST_SKIP() << "cannot make mounts here: " << out;
  EXPECT_EQ(out, "5000 8 1 1;5000 8 1 1;");
}

}  // namespace
}  // namespace zelto_scan
