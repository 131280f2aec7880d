#include "zelto_desktop_lib/scan/command.hpp"

#include "zelto_desktop_lib/cache/partial.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/events.hpp"
#include "zelto_desktop_lib/core/platform_ioprio.hpp"

#include <linux/ioprio.h>

#include <zelto_scan/walk.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

namespace zelto_desktop_lib {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/zelto-scan-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct Recorder final : EventSink {
  std::mutex mu;
  std::vector<std::pair<std::string, nlohmann::ordered_json>> seen;
  std::vector<int> io_class;  // of the thread each event came from
  void emit(std::string_view event, const nlohmann::ordered_json& payload) override {
    std::lock_guard lock(mu);
    seen.emplace_back(std::string(event), payload);
    io_class.push_back(platform::io_class_of_this_thread());
  }
};

constexpr std::uint64_t kNow = 1'000'000;

struct Fixture {
  TempDir tmp;
  fs::path data = tmp.path() / "data";
  std::string root = (tmp.path() / "root").string();
  std::string other = (tmp.path() / "other").string();
  AppState state{data};
  std::shared_ptr<Recorder> events = std::make_shared<Recorder>();
  AppHandle app;

  Fixture() {
    for (const auto& r : {root, other}) {
      fs::create_directories(fs::path(r) / "a" / "b");
      fs::create_directories(fs::path(r) / "c");
      std::ofstream(fs::path(r) / "a" / "f.txt") << "hello";
    }
    state.wall_clock = [] { return kNow; };
    app.events = events;
  }

  // A scan of `r` stopped after its first folder, started `age` seconds ago.
  std::pair<zelto_scan::TreeScan, std::uint64_t> stopped(const std::string& r, std::uint64_t age) {
    auto scan = zelto_scan::TreeScan::create(r, {{}, std::nullopt, 4});
    zelto_scan::Walker walker({}, {}, 1);
    EXPECT_TRUE(walker.step(scan));
    return {std::move(scan), kNow - age};
  }

  // Whether the first event was an immediate "resumed" progress notice.
  bool resumed_at_once() {
    std::lock_guard lock(events->mu);
    return !events->seen.empty() && events->seen.front().first == "scan-progress" &&
           events->seen.front().second["resumed"] == true;
  }
};

TEST(ScanFolder, ResumesAPartialScanOnlyWhileItIsYoungEnough) {
  struct Case {
    const char* name;
    bool fresh;
    std::uint64_t age;
    bool in_file;  // saved in the partial file, else parked in the slot
    bool resumed;
  };
  for (const Case c :
       {Case{"fresh, 599 s", true, 599, true, true}, Case{"fresh, 601 s", true, 601, true, false},
        Case{"cached allowed, 601 s", false, 601, true, true},
        Case{"cached allowed, a day", false, 86400, false, false},
        Case{"slot, fresh, 10 s", true, 10, false, true}}) {
    Fixture f;
    auto [scan, started] = f.stopped(f.root, c.age);
    if (c.in_file) {
      ASSERT_TRUE(cache::save_partial(f.data, scan, started));
    } else {
      *f.state.partial.lock() = std::make_pair(std::move(scan), started);
    }
    ScanRequest r;
    r.root = f.root;
    r.fresh = c.fresh;
    auto v = scan_folder(f.state, f.app, r);
    ASSERT_TRUE(v) << c.name << ": " << v.error().code;
    EXPECT_EQ(f.resumed_at_once(), c.resumed) << c.name;
    {
      // Walking at idle disk priority, classifying at the default one again.
      std::lock_guard lock(f.events->mu);
      for (std::size_t i = 0; i < f.events->seen.size(); ++i) {
        const bool walking = f.events->seen[i].first == "scan-progress";
        EXPECT_EQ(f.events->io_class[i] == IOPRIO_CLASS_IDLE, walking) << c.name << " " << i;
      }
    }
    EXPECT_EQ(v->dirs, 3u) << c.name;
    EXPECT_EQ(v->files, 1u) << c.name;
    EXPECT_EQ(v->scanned_at, c.resumed ? kNow - c.age : kNow) << c.name;
    EXPECT_FALSE(fs::exists(cache::partial_path(f.data))) << c.name;
    EXPECT_FALSE(f.state.partial.lock()->has_value()) << c.name;
  }
}

// Cancels the scan when the first progress notice comes, which for a resumed walk is before
// its first folder: a tree this small has no checkpoint left in which to see it.
struct CancelOnProgress final : EventSink {
  AppState* state = nullptr;
  void emit(std::string_view event, const nlohmann::ordered_json& /*payload*/) override {
    if (event == "scan-progress") state->cancel_scan();
  }
};

TEST(ScanFolder, ACancelAfterTheLastCheckpointStillCancels) {
  Fixture f;
  auto sink = std::make_shared<CancelOnProgress>();
  sink->state = &f.state;
  f.app.events = sink;
  *f.state.partial.lock() = f.stopped(f.root, 10);
  ScanRequest r;
  r.root = f.root;
  auto cancelled = scan_folder(f.state, f.app, r);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().code, "scan-cancelled");
  EXPECT_FALSE(f.state.current.lock()->has_value());

  // The walk it finished is kept, and the next scan of the root takes it up.
  f.app.events = f.events;
  auto again = scan_folder(f.state, f.app, r);
  ASSERT_TRUE(again) << again.error().code;
  EXPECT_EQ(again->dirs, 3u);
  EXPECT_EQ(again->files, 1u);
  EXPECT_EQ(again->scanned_at, kNow - 10);
}

TEST(ScanFolder, APartialScanOfAnotherRootStays) {
  Fixture f;
  *f.state.partial.lock() = f.stopped(f.other, 5);
  ScanRequest r;
  r.root = f.root;
  ASSERT_TRUE(scan_folder(f.state, f.app, r));
  auto slot = f.state.partial.lock();
  ASSERT_TRUE(slot->has_value());
  EXPECT_EQ((*slot)->first.root, f.other);
  EXPECT_FALSE(f.resumed_at_once());
}

TEST(ScanFolder, PeeksPublishAndCancelsAreSeen) {
  Fixture f;
  ScanRequest peek;
  peek.root = f.root;
  peek.fresh = false;
  peek.peek = true;
  auto unknown = scan_folder(f.state, f.app, peek);
  ASSERT_TRUE(unknown);
  EXPECT_TRUE(unknown->unknown);
  EXPECT_FALSE(f.state.current.lock()->has_value());  // a placeholder clears the current view
  EXPECT_EQ(f.state.scan_turn.load(), 0u);            // a peek does not move the scan counter

  ScanRequest scan;
  scan.root = f.root;
  auto done = scan_folder(f.state, f.app, scan);
  ASSERT_TRUE(done);
  EXPECT_FALSE(done->cached);
  ASSERT_TRUE(f.state.current.lock()->has_value());
  EXPECT_EQ((*f.state.current.lock())->root, f.root);
  {
    std::lock_guard lock(f.events->mu);
    ASSERT_FALSE(f.events->seen.empty());
    EXPECT_EQ(f.events->seen.front().first, "scan-phase");
    EXPECT_EQ(f.events->seen.front().second.dump(), R"({"phase":"classify","done":0,"total":4})");
  }

  auto cached = scan_folder(f.state, f.app, peek);
  ASSERT_TRUE(cached);
  EXPECT_TRUE(cached->cached);
  EXPECT_EQ(cached->dirs, 3u);

  for (const char* bad : {"", "relative/x", "."}) {
    ScanRequest r;
    r.root = bad;
    auto refused = scan_folder(f.state, f.app, r);
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error().code, "scan-failed");
  }
  EXPECT_EQ(f.state.cache.lock()->entry_count(), 1u);

  // A full scan whose counter moved before it took the lock answers cancelled.
  const std::uint64_t turn = f.state.start_walk();
  f.state.cancel_scan();
  auto stale = full_scan(f.state, f.app, FullScan{f.root, turn, true, false});
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().code, "scan-cancelled");
  EXPECT_EQ(stale.error().detail, "");
}

}  // namespace
}  // namespace zelto_desktop_lib
