// The disk watch on the real inotify facility: a folder whose watch cannot be placed leaves
// its root marked whole in the cache, never silently half-watched.
#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/watch/disk_watch.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace zelto_desktop_lib::watch {
namespace {

namespace fs = std::filesystem;
namespace fse = zelto_platform::fsevents;
using namespace std::chrono_literals;

class Events final : public EventSink {
 public:
  void emit(std::string_view event, const nlohmann::ordered_json& payload) override {
    if (event == "disk-changed") got.push_back(payload);
  }
  std::vector<nlohmann::ordered_json> got;
};

// Lowers the process's descriptor limit so that only `free` more can be opened; the old limit
// comes back when it goes.
class FdLimit {
 public:
  FdLimit() { ::getrlimit(RLIMIT_NOFILE, &old_); }
  ~FdLimit() { restore(); }
  FdLimit(const FdLimit&) = delete;
  FdLimit& operator=(const FdLimit&) = delete;

  void leave(int free) {
    rlim_t at = 0;
    for (int left = free;; ++at) {
      if (::fcntl(static_cast<int>(at), F_GETFD) < 0 && left-- == 0) break;
    }
    rlimit low = old_;
    low.rlim_cur = at;
    ::setrlimit(RLIMIT_NOFILE, &low);
  }
  void restore() { ::setrlimit(RLIMIT_NOFILE, &old_); }

 private:
  rlimit old_{};
};

// Every folder with two sub-folders, `depth` levels down: the walk holds a folder open while
// its second sub-folder waits, so its descriptors grow with the depth.
void make_tree(const fs::path& at, int depth) {
  if (depth == 0) return;
  for (const char* name : {"l", "r"}) {
    fs::create_directory(at / name);
    make_tree(at / name, depth - 1);
  }
}

TEST(WatchPlace, AFolderThatCannotBeOpenedMarksTheWholeRoot) {
  char tmpl[] = "/tmp/zelto-watch-place-XXXXXX";
  const fs::path dir = ::mkdtemp(tmpl);
  const fs::path root = dir / "root";
  fs::create_directory(root);
  make_tree(root, 6);
  {
    AppState state(dir);
    view::ScanView v;
    v.root = root.native();
    v.scanned_at = state.now_seconds();
    {
      auto c = state.cache.lock();
      ASSERT_TRUE(c->put({zelto_scan::DirNode{}}, 4, v));
    }
    AppHandle app;
    auto events = std::make_shared<Events>();
    app.events = events;
    std::vector<std::string> warnings;
    FdLimit limit;
    watch::Setup s;
    s.app = &app;
    s.state = &state;
    s.volumes = [] {
      return std::vector<zelto_scan::volumes::Volume>{
          {"/", "root", "ext4", 1, 1, zelto_scan::volumes::VolumeKind::fixed}};
    };
    s.warn = [&](std::string_view line) { warnings.emplace_back(line); };
    // The facility is made first; then the placing finds three descriptors left: the root and
    // one level below it are watched, deeper folders cannot be opened.
    s.facility = [&](fse::Handler h) {
      auto made = fse::Notifier::create(std::move(h));
      limit.leave(3);
      return made;
    };
    auto shared = std::make_shared<Shared>();
    auto [tx, rx] = channel<Message>();
    Loop loop(std::move(s), tx, shared);
    const Instant start = Clock::now();
    loop.apply(Roots{{RootTime{cache::key(root.native()), v.scanned_at, std::nullopt}}}, start);
    loop.end_pass(start);
    ASSERT_EQ(loop.roots().size(), 1u);
    ASSERT_TRUE(loop.roots()[0].watching);

    const auto until = Clock::now() + 60s;
    while (!loop.roots()[0].overflow && Clock::now() < until) {
      if (auto m = rx.recv_for(until - Clock::now())) loop.apply(std::move(*m), start);
    }
    limit.restore();
    ASSERT_TRUE(loop.roots()[0].overflow) << "the watch never told of the folders it missed";
    loop.end_pass(start);

    EXPECT_TRUE(warnings.empty());  // not a system limit of inotify: nothing to raise
    EXPECT_TRUE(loop.roots()[0].whole);
    EXPECT_FALSE(loop.roots()[0].watching);
    ASSERT_EQ(events->got.size(), 1u);
    EXPECT_EQ(events->got[0]["roots"], nlohmann::ordered_json::array({root.native()}));
    auto c = state.cache.lock();
    ASSERT_EQ(c->trees().at(0).set.changed.size(), 1u);
    EXPECT_EQ(c->trees().at(0).set.changed[0].key, cache::key(root.native()));
    EXPECT_TRUE(c->trees().at(0).set.changed[0].tree);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zelto_desktop_lib::watch
