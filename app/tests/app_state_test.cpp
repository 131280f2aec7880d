/*
 * Checks how AppState talks to a disk watch, drops stored scans and retires outdated work. In the
 * watch tests a DiskWatch sends into a channel and the test plays the watcher on the receiving
 * end, reading the messages in the order they were sent. hush sends Quiet and waits for a reply,
 * and the end of the guard it returns sends QuietEnd with the same number. Scans, walks and
 * duplicate searches take a number when they start and are later asked whether it still counts.
 * The last tests cover Guarded and IdleIoGuard, whose effect depends on the thread and on how a
 * scope is left.
 */
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/platform_ioprio.hpp"

#include <gtest/gtest.h>

#include <linux/ioprio.h>

#include <future>
#include <stdexcept>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace zelto_desktop_lib;
using namespace std::chrono_literals;

// state must be declared before rx, because rx is initialised by fill(state). Keeping rx as a
// member holds the channel open for the whole test; without it hush would find the watch gone and
// not wait.
struct Watched {
  AppState state{"/tmp/zelto-state-unused"};
  watch::Receiver<watch::Message> rx;
  Watched() : rx(fill(state)) {}
  static watch::Receiver<watch::Message> fill(AppState& s) {
    auto [tx, rx] = watch::channel<watch::Message>();
    s.watch.fill(std::make_unique<watch::DiskWatch>(tx));
    // rx is a structured binding and not a local variable of its own, so the return needs the
    // explicit move.
    return std::move(rx);
  }
};

// With an empty watch slot the calls have nobody to talk to, and hush returns no guard instead of
// waiting.
TEST(AppState, WithoutTheWatchHushAnswersNoneAndNothingIsSent) {
  AppState state("/tmp/x");
  EXPECT_FALSE(state.hush({"/a"}).has_value());
  state.sync_watch();
  state.refresh_paths({"/a"}, false);  // must not fail either
}

TEST(AppState, HushWaitsAtMostThreeSecondsAndTheGuardEndsTheQuiet) {
  Watched w;
  const auto start = std::chrono::steady_clock::now();
  auto guard = w.state.hush({"/data/a", "/data/b"});
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(guard.has_value());
  // Nobody answers the Quiet message, so hush waits out its full limit and still returns a guard.
  // The upper bound of 5 seconds leaves room for a slow machine.
  EXPECT_GE(waited, 3s);
  EXPECT_LT(waited, 5s);
  EXPECT_EQ(guard->number(), 1u);
  auto quiet = w.rx.try_recv();
  ASSERT_TRUE(quiet);
  const auto& q = std::get<watch::Quiet>(*quiet);
  EXPECT_EQ(q.paths, (std::vector<fs::path>{"/data/a", "/data/b"}));
  EXPECT_EQ(q.number, 1u);
  // One hush sends one message, however many paths it names.
  EXPECT_FALSE(w.rx.try_recv());
  // Destroying the guard is what ends the quiet; the number ties the end to its beginning.
  guard.reset();
  auto end = w.rx.try_recv();
  ASSERT_TRUE(end);
  EXPECT_EQ(std::get<watch::QuietEnd>(*end).number, 1u);
}

TEST(AppState, HushReturnsAsSoonAsTheWatchAnswers) {
  Watched w;
  // The watcher needs its own thread because hush blocks the caller until the reply comes. It
  // answers the first request with a value and the second by giving up the reply end.
  std::thread watcher([&] {
    for (int i = 0; i < 2; ++i) {
      auto m = w.rx.recv_for(5s);
      ASSERT_TRUE(m);
      auto& q = std::get<watch::Quiet>(*m);
      if (i == 0) {
        q.reply.send(watch::QuietReady{});
      } else {
        q.reply = watch::Sender<watch::QuietReady>();  // dropping the reply end also answers
      }
    }
  });
  const auto start = std::chrono::steady_clock::now();
  auto first = w.state.hush({"/a"});
  auto second = w.state.hush({"/b"});
  watcher.join();
  // A single unanswered hush would take 3 seconds, so staying below 2 for both proves that each
  // was woken by its answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(first->number(), 1u);
  EXPECT_EQ(second->number(), 2u);
}

TEST(AppState, HushDoesNotWaitForAWatchThatIsGone) {
  AppState state("/tmp/x");
  {
    // Both channel ends are local to this block. The DiskWatch keeps its own sender, so only the
    // receiving side is gone afterwards.
    auto [tx, rx] = watch::channel<watch::Message>();
    state.watch.fill(std::make_unique<watch::DiskWatch>(tx));
  }  // the receiver ends here
  const auto start = std::chrono::steady_clock::now();
  auto guard = state.hush({"/a"});
  EXPECT_TRUE(guard.has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(AppState, TheWatchSlotFillsOnceAndAStopGoesToTheSecondWatch) {
  Watched w;
  auto [tx2, rx2] = watch::channel<watch::Message>();
  // The slot is already taken, so fill hands the new watch back. Destroying it sends Stop through
  // its own channel, which is why the message is read from rx2 and not from w.rx.
  auto back = w.state.watch.fill(std::make_unique<watch::DiskWatch>(tx2));
  ASSERT_NE(back, nullptr);
  back.reset();
  auto m = rx2.try_recv();
  ASSERT_TRUE(m);
  EXPECT_TRUE(std::holds_alternative<watch::Stop>(*m));
}

TEST(AppState, RefreshWithNoPathsOnlySyncsTheWatch) {
  Watched w;
  // With no paths there is nothing to refresh, but the watch still receives its roots, and no
  // second message follows.
  w.state.refresh_paths({}, true);
  auto m = w.rx.try_recv();
  ASSERT_TRUE(m);
  EXPECT_TRUE(std::holds_alternative<watch::Roots>(*m));
  EXPECT_FALSE(w.rx.try_recv());
}

TEST(AppState, RefreshDropsAPartialScanThatTouchesAPath) {
  struct Case {
    const char* path;
    bool dropped;
  };
  // A partial scan is dropped when the path lies inside its root, is the root, or contains it.
  // Whole path components are compared: "/Volumes/DataX" begins with the same text as
  // "/Volumes/Data" but is another folder.
  for (const Case c :
       {Case{"/Volumes/Data/x", true}, Case{"/Volumes", true}, Case{"/Volumes/Data/", true},
        Case{"/Volumes/Other", false}, Case{"/Volumes/DataX", false}}) {
    AppState state("/tmp/x");
    *state.partial.lock() =
        std::make_pair(zelto_scan::TreeScan::create("/Volumes/Data", {}), std::uint64_t{100});
    state.refresh_paths({c.path}, false);
    EXPECT_EQ(!state.partial.lock()->has_value(), c.dropped) << c.path;
  }
}

TEST(AppState, ClearCacheDropsThePartialScan) {
  AppState state("/tmp/x");
  *state.partial.lock() = std::make_pair(zelto_scan::TreeScan::create("/a", {}), std::uint64_t{1});
  state.clear_cache();
  EXPECT_FALSE(state.partial.lock()->has_value());
}

TEST(AppState, OnlyTheNewestScanRequestPublishes) {
  AppState state("/tmp/x");
  const auto a = state.next_scan_generation();
  const auto b = state.next_scan_generation();
  // Taking b makes a outdated, even though no scan has published yet. show_if refuses a for the
  // same reason, so a slow old scan cannot replace the view of a newer one.
  EXPECT_EQ(state.cached_scan_for("/r", a).kind, ScanLookup::Kind::superseded);
  EXPECT_EQ(state.cached_scan_for("/r", b).kind, ScanLookup::Kind::not_cached);
  EXPECT_TRUE(state.show_if(b, view::ScanView{}));
  EXPECT_FALSE(state.show_if(a, view::ScanView{}));
  EXPECT_TRUE(state.current.lock()->has_value());
}

TEST(AppState, CancelCountersOnlyGrowAndANewWalkCancelsTheOldOne) {
  AppState state("/tmp/x");
  const auto first = state.start_walk();
  EXPECT_FALSE(state.walk_cancelled(first));
  // Starting a walk is enough to cancel the previous one; cancel_scan then cancels the current
  // walk without starting another.
  const auto second = state.start_walk();
  EXPECT_TRUE(state.walk_cancelled(first));
  EXPECT_FALSE(state.walk_cancelled(second));
  state.cancel_scan();
  EXPECT_TRUE(state.walk_cancelled(second));

  const auto walk = state.start_walk();
  const auto dup = state.start_dup_search();
  EXPECT_FALSE(state.dup_cancelled(dup));
  state.cancel_dup();
  EXPECT_TRUE(state.dup_cancelled(dup));
  EXPECT_FALSE(state.walk_cancelled(walk));  // the counters are separate
}

TEST(Guarded, AFailureWhileHoldingBreaksTheLock) {
  Guarded<int> g(5);
  EXPECT_FALSE(g.lock().broken());
  // The exception leaves the scope while l is held, so the lock is released during unwinding,
  // before the catch block runs. That release marks the data as possibly half changed.
  std::thread t([&] {
    try {
      auto l = g.lock();
      *l = 6;
      throw std::runtime_error("boom");
    } catch (const std::exception&) {
    }
  });
  t.join();
  auto l = g.lock();
  EXPECT_TRUE(l.broken());
  EXPECT_EQ(*l, 6);  // the data is still there for operations that go on with it
}

TEST(Guarded, AnExceptionAlreadyInFlightDoesNotBreakIt) {
  Guarded<int> g;
  struct Cleanup {
    Guarded<int>& g;
    // An exception is in flight both when this lock is taken and when it is released. Merely
    // asking whether one is in flight would wrongly mark the lock as broken; what counts is
    // whether one began while it was held.
    ~Cleanup() { auto l = g.lock(); }  // taken and released while unwinding, not by the failure
  };
  try {
    Cleanup c{g};
    throw std::runtime_error("x");
  } catch (const std::exception&) {
  }
  EXPECT_FALSE(g.lock().broken());
}

TEST(IdleIo, LowersOnlyTheCallingThreadAndRestoresIt) {
  // The two promises hold the other thread inside its guard while this thread reads its own class.
  // Without them the guard might be gone before the comparison.
  std::promise<void> lowered, release;
  auto released = release.get_future().share();
  // -2 is no I/O class, so a reading that was never taken cannot pass for one.
  int inside = -2, after = -2;
  const int before = platform::io_class_of_this_thread();
  std::thread t([&] {
    {
      platform::IdleIoGuard guard;
      inside = platform::io_class_of_this_thread();
      lowered.set_value();
      released.wait();
    }
    after = platform::io_class_of_this_thread();
  });
  lowered.get_future().wait();
  EXPECT_EQ(platform::io_class_of_this_thread(), before);  // this thread keeps its priority
  release.set_value();
  t.join();
  EXPECT_EQ(inside, IOPRIO_CLASS_IDLE);
  EXPECT_EQ(after, before);
}

}  // namespace
