#include "zelto_platform/fsevents.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace zelto_platform::fsevents {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Collects reports; tests wait until one they look for has come.
struct Inbox {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Report> got;

  Handler handler() {
    return [this](Report r) {
      std::lock_guard lock(mu);
      got.push_back(std::move(r));
      cv.notify_all();
    };
  }
  bool wait_for(const std::function<bool(const Report&)>& pick) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, 60s, [&] { return std::any_of(got.begin(), got.end(), pick); });
  }
  static std::function<bool(const Report&)> event(Kind kind, const std::string& path) {
    return [=](const Report& r) {
      const auto* e = std::get_if<Event>(&r.body);
      return e && e->kind == kind &&
             std::find(e->paths.begin(), e->paths.end(), path) != e->paths.end();
    };
  }
};

struct Tree {
  Tree() {
    char tmpl[] = "/tmp/zelto-notify-XXXXXX";
    root = ::mkdtemp(tmpl);
    for (const char* d : {"a", "a/b", "a/b/c", "d"}) fs::create_directory(root / d);
    std::ofstream(root / "a/b/file.txt") << "x";
  }
  ~Tree() { fs::remove_all(root); }
  fs::path root;
};

bool eventually(const std::function<bool()>& cond) {
  // The placing thread reports nothing when done; its watch count is the sign.
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(Notifier, WatchesEveryFolderAndReportsChangesByRoot) {
  Tree t;
  Inbox in;
  auto n = Notifier::create(in.handler());
  ASSERT_TRUE(n.has_value());
  (*n)->watch(t.root, 7);
  ASSERT_TRUE(eventually([&] { return (*n)->watches(7) == 5; }));

  std::ofstream(t.root / "a/b/c/new.txt") << "y";
  ASSERT_TRUE(in.wait_for(Inbox::event(Kind::create, t.root / "a/b/c/new.txt")));
  fs::remove(t.root / "a/b/file.txt");
  ASSERT_TRUE(in.wait_for(Inbox::event(Kind::remove, t.root / "a/b/file.txt")));
  fs::rename(t.root / "d", t.root / "e");
  ASSERT_TRUE(in.wait_for([&](const Report& r) {
    const auto* e = std::get_if<Event>(&r.body);
    return e && e->kind == Kind::modify && e->modify == Modify::name && e->paths[0] == t.root / "e";
  }));
  for (const auto& r : in.got) EXPECT_EQ(r.id, 7u);

  (*n)->unwatch(7);
  ASSERT_TRUE(eventually([&] { return (*n)->watches(7) == 0; }));
}

TEST(Notifier, EntriesMadeInANewFolderBeforeItsWatchCount) {
  Tree t;
  Inbox in;
  auto n = Notifier::create(in.handler());
  ASSERT_TRUE(n.has_value());
  (*n)->watch(t.root, 1);
  ASSERT_TRUE(eventually([&] { return (*n)->watches(1) == 5; }));
  // Made in one go: the inner folder and file may well exist before any watch on them.
  fs::create_directories(t.root / "n/m/k");
  std::ofstream(t.root / "n/m/k/inner.txt") << "z";
  ASSERT_TRUE(in.wait_for(Inbox::event(Kind::create, t.root / "n/m/k/inner.txt")));
  ASSERT_TRUE(eventually([&] { return (*n)->watches(1) == 8; }));
  std::ofstream(t.root / "n/m/later.txt") << "z";
  ASSERT_TRUE(in.wait_for(Inbox::event(Kind::create, t.root / "n/m/later.txt")));
}

TEST(Notifier, ARootThatGoesOrNeverWasIsReported) {
  Tree t;
  Inbox in;
  auto n = Notifier::create(in.handler());
  ASSERT_TRUE(n.has_value());
  (*n)->watch(t.root / "missing", 2);
  ASSERT_TRUE(in.wait_for([](const Report& r) {
    const auto* e = std::get_if<Error>(&r.body);
    return r.id == 2u && e && e->code == ENOENT;
  }));
  (*n)->watch(t.root / "a", 3);
  ASSERT_TRUE(eventually([&] { return (*n)->watches(3) == 3; }));
  fs::rename(t.root / "a", t.root / "moved");
  ASSERT_TRUE(in.wait_for([](const Report& r) {
    const auto* e = std::get_if<Event>(&r.body);
    return r.id == 3u && e && e->rescan;
  }));
}

// Made below PATH_MAX: each folder is opened relative to its parent, and its watch placed
// through that descriptor.
TEST(Notifier, WatchesFoldersDeeperThanPathMax) {
  Tree t;
  const std::string name(40, 'd');
  constexpr int kDepth = 120;  // about 4,900 bytes of path
  std::string deep = t.root;
  std::string at_depth_100;
  {
    int at = ::open(t.root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(at, 0);
    for (int i = 1; i <= kDepth; ++i) {
      ASSERT_EQ(::mkdirat(at, name.c_str(), 0755), 0);
      const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
      ::close(at);
      ASSERT_GE(next, 0);
      at = next;
      deep += "/" + name;
      if (i == 100) at_depth_100 = deep;
    }
    ::close(at);
  }
  ASSERT_GT(at_depth_100.size(), static_cast<std::size_t>(PATH_MAX));
  Inbox in;
  auto n = Notifier::create(in.handler());
  ASSERT_TRUE(n.has_value());
  (*n)->watch(t.root, 4);
  ASSERT_TRUE(eventually([&] { return (*n)->watches(4) == 5 + kDepth; }));

  // The file is made through descriptors as well: its path is too long for open().
  int at = ::open(t.root.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 1; i <= 100; ++i) {
    const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(at);
    at = next;
  }
  ASSERT_GE(at, 0);
  ::close(::openat(at, "deep.txt", O_WRONLY | O_CREAT, 0644));
  ::close(at);
  ASSERT_TRUE(in.wait_for(Inbox::event(Kind::create, at_depth_100 + "/deep.txt")));
  for (const auto& r : in.got) {
    const auto* e = std::get_if<Event>(&r.body);
    EXPECT_FALSE(e && e->rescan);
  }
  std::system(("rm -rf '" + t.root.native() + "/" + name + "'").c_str());
}

// What changed between `since` (the start of the walk that stored the tree) and the placing
// of each folder's watch comes as early events; what came before it does not.
TEST(Notifier, ChangesAfterSinceAndBeforeTheWatchAreReported) {
  Tree t;
  std::ofstream(t.root / "a/old.txt") << "o";
  std::ofstream(t.root / "d/gone.txt") << "g";
  // The walk starts just after the last change before it, as the file system dated it (with
  // fine-grained file times that can be ahead of the coarse clock); the changes after it wait
  // until the coarse clock, which dates them, has passed that start.
  std::int64_t since = 0;
  for (const char* p : {"", "a", "a/old.txt", "d", "d/gone.txt"}) {
    struct stat st {};
    ASSERT_EQ(::stat((t.root / p).c_str(), &st), 0) << p;
    since =
        std::max(since, std::int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec + 1);
  }
  for (timespec now{};;) {
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec > since) break;
  }
  std::ofstream(t.root / "a/b/c/during.txt") << "n";
  fs::remove(t.root / "d/gone.txt");

  Inbox in;
  auto n = Notifier::create(in.handler());
  ASSERT_TRUE(n.has_value());
  (*n)->watch(t.root, 5, since);
  ASSERT_TRUE(in.wait_for([&](const Report& r) {
    const auto* e = std::get_if<Event>(&r.body);
    return e && e->early && e->kind == Kind::create &&
           e->paths == std::vector<std::string>{t.root / "a/b/c/during.txt"};
  }));
  // The removal leaves nothing to name but its folder.
  ASSERT_TRUE(in.wait_for([&](const Report& r) {
    const auto* e = std::get_if<Event>(&r.body);
    return e && e->early && e->kind == Kind::modify && e->modify == Modify::name &&
           e->paths == std::vector<std::string>{t.root / "d"};
  }));
  ASSERT_TRUE(eventually([&] { return (*n)->watches(5) == 5; }));
  std::lock_guard lock(in.mu);
  for (const auto& r : in.got) {
    const auto* e = std::get_if<Event>(&r.body);
    ASSERT_TRUE(e);
    for (const auto& p : e->paths) EXPECT_NE(p, t.root / "a/old.txt");
  }
}

}  // namespace
}  // namespace zelto_platform::fsevents
