// The disk watch's steps on a clock of the test's own, with a facility that only records.
#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/events.hpp"
#include "zelto_desktop_lib/watch/disk_watch.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace zelto_desktop_lib::watch {
namespace {

namespace fse = zelto_platform::fsevents;
using namespace std::chrono_literals;

// The records live outside the facility because the loop owns that one. Entries of watched and
// since with the same index belong to the same call.
struct Calls {
  std::vector<std::pair<std::string, std::uint64_t>> watched;
  std::vector<std::uint64_t> unwatched;
  std::vector<std::optional<std::int64_t>> since;
};

// It delivers no reports of its own; the tests hand them to the loop through the rig.
class FakeFacility final : public fse::Notifier {
 public:
  explicit FakeFacility(Calls* calls) : calls_(calls) {}
  void watch(const std::string& path, std::uint64_t id,
             std::optional<std::int64_t> since) override {
    calls_->watched.emplace_back(path, id);
    calls_->since.push_back(since);
  }
  void unwatch(std::uint64_t id) override { calls_->unwatched.push_back(id); }
  std::size_t watches(std::uint64_t) const override { return 0; }

 private:
  Calls* calls_;
};

// Other events are ignored, so the length of got is the number of "disk-changed" announcements.
class Events final : public EventSink {
 public:
  void emit(std::string_view event, const nlohmann::ordered_json& payload) override {
    if (event == "disk-changed") got.push_back(payload);
  }
  std::vector<nlohmann::ordered_json> got;
};

// Runs the loop without a thread or real waiting: a test applies messages at a chosen instant and
// then ends the pass, which is when due announcements go out. The loop is declared after the
// objects it points to, so it is destroyed before them.
struct Rig {
  Rig() {
    app.events = events;
    watch::Setup s;
    s.app = &app;
    s.facility =
        [this](fse::Handler) -> std::expected<std::unique_ptr<fse::Notifier>, std::error_code> {
      return std::make_unique<FakeFacility>(&calls);
    };
    // Two volumes are needed to show that a root on the removable one is refused.
    s.volumes = [] {
      using zelto_scan::volumes::Volume;
      using zelto_scan::volumes::VolumeKind;
      return std::vector<Volume>{Volume{"/", "root", "ext4", 1, 1, VolumeKind::fixed},
                                 Volume{"/media/usb", "usb", "vfat", 1, 1, VolumeKind::removable}};
    };
    s.filter.own_areas = {"/home/u/.local/share/Zelto"};
    for (const auto n : kIgnoredFolderNames) s.filter.ignored_names.emplace_back(n);
    s.warn = [this](std::string_view line) { warnings.emplace_back(line); };
    auto [tx, rx] = channel<Message>();
    loop.emplace(std::move(s), tx, shared);
  }
  // Applies the message and ends the pass at the same instant, so whatever is due without a delay
  // has happened on return.
  void send(Message m) {
    loop->apply(std::move(m), now);
    loop->end_pass(now);
  }
  // The time is that of the root's scan. Sending the same roots with the same time means nothing
  // was rescanned; a later time means a new scan.
  void roots(std::vector<std::string> keys, std::uint64_t time = 10) {
    Roots r;
    for (auto& k : keys) r.roots.push_back(RootTime{k, time, std::nullopt});
    send(std::move(r));
  }
  // A report as the facility's handler passes it on.
  void report(std::uint64_t id, fse::Event e) {
    // The count is raised by hand because no real handler runs here. The pass is not ended, so
    // several reports can gather before the test calls at().
    shared->in_flight.fetch_add(1);
    loop->apply(FsReport{fse::Report{id, std::move(e)}}, now);
  }
  void event(std::uint64_t id, fse::Kind kind, std::string path,
             fse::Modify modify = fse::Modify::any) {
    report(id, fse::Event{kind, modify, {std::move(path)}});
  }
  // The time is measured from start, not from the last call: at(3s) followed by at(6s) moves on by
  // three seconds.
  void at(std::chrono::milliseconds t) {
    now = start + t;
    loop->end_pass(now);
  }

  AppHandle app;
  std::shared_ptr<Events> events = std::make_shared<Events>();
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  Calls calls;
  std::vector<std::string> warnings;
  std::optional<Loop> loop;
  Instant start = Clock::now();
  Instant now = start;
};

TEST(WatchMarks, JoinAndCover) {
  // The number says how many of the parts are joined to the root. A root that ends in a slash must
  // not give a double one.
  EXPECT_EQ(join_key("/r", {"a", "b", "c"}, 2), "/r/a/b");
  EXPECT_EQ(join_key("", {"a"}, 1), "/a");
  EXPECT_EQ(join_key("/r/", {"a"}, 1), "/r/a");
  std::vector<Mark> list;
  add_mark(list, {"/r/a/x", false});
  add_mark(list, {"/r/b", false});
  add_mark(list, {"/r/a", true});  // takes in /r/a/x
  add_mark(list, {"/r/a/y", false});
  add_mark(list, {"/r/b", false});
  // The tree mark on /r/a removes /r/a/x and makes the later /r/a/y needless, and the second /r/b
  // is a repeat. The tree mark was added after /r/b, hence the order.
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].key, "/r/b");
  EXPECT_EQ(list[1].key, "/r/a");
}

TEST(WatchLoop, AcceptsOnlyRootsInsideTheStartUpDisk) {
  Rig r;
  // "/", the folder on the other volume and the program's own area are refused. /home/u comes last
  // on purpose: it must replace the narrower roots accepted before it. It is accepted although the
  // own area lies inside it.
  r.roots({"/", "/media/usb/x", "/home/u/.local/share/Zelto/scan", "/home/u/a", "/home/u/a/b",
           "/home/u/c", "/home/u"});
  ASSERT_EQ(r.loop->roots().size(), 1u);  // /home/u took in the others
  EXPECT_EQ(r.loop->roots()[0].key, "/home/u");
  EXPECT_EQ(r.calls.watched, (std::vector<std::pair<std::string, std::uint64_t>>{{"/home/u", 1}}));
}

TEST(WatchLoop, MarksTheFolderOfAChangeAtMostFourBelowTheRoot) {
  struct Case {
    fse::Kind kind;
    fse::Modify modify;
    const char* path;
    const char* key;
    bool tree;
  };
  // A created file marks its folder alone, without the tree flag. Where the folder lies deeper
  // than four levels the key is cut and the flag set, since the change is somewhere below:
  // /w/r/a/b/c/d/e/f.bin gives /w/r/a/b/c/d. A rename marks the path itself with its tree, as it
  // may be a folder whose contents moved along.
  const std::vector<Case> cases = {
      {fse::Kind::create, fse::Modify::any, "/w/r/Docs/new.txt", "/w/r/Docs", false},
      {fse::Kind::create, fse::Modify::any, "/w/r/top.txt", "/w/r", false},
      {fse::Kind::remove, fse::Modify::any, "/w/r/a/b/c/d/e/f/file", "/w/r/a/b/c/d", true},
      {fse::Kind::modify, fse::Modify::name, "/w/r/a", "/w/r/a", true},
      {fse::Kind::modify, fse::Modify::data, "/w/r/a/b/c/d/e/f.bin", "/w/r/a/b/c/d", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Rig r;
    r.roots({"/w/r"});
    r.event(1, c.kind, c.path, c.modify);
    // The announcement is due two seconds after the last event, and exactly at that point, not one
    // pass later.
    r.at(1999ms);
    EXPECT_TRUE(r.events->got.empty());
    r.at(2000ms);
    ASSERT_EQ(r.events->got.size(), 1u);
    EXPECT_EQ(r.events->got[0]["roots"], nlohmann::ordered_json::array({"/w/r"}));
    // The rig has no application state and so no held view that the root could match.
    EXPECT_EQ(r.events->got[0]["current"], false);
    ASSERT_EQ(r.loop->roots()[0].marks.size(), 1u);
    EXPECT_EQ(r.loop->roots()[0].marks[0].key, c.key);
    EXPECT_EQ(r.loop->roots()[0].marks[0].tree, c.tree);
  }
}

TEST(WatchLoop, SkipsWhatTellsNothingAndTheProgramsOwnChanges) {
  Rig r;
  r.roots({"/w/r"});
  // An access, a change of metadata and a path through .git each leave no mark.
  r.event(1, fse::Kind::access, "/w/r/a/x");
  r.event(1, fse::Kind::modify, "/w/r/a/y", fse::Modify::metadata);
  r.event(1, fse::Kind::create, "/w/r/.git/index");
  // The program announces its own change to this folder, and events below it are ignored for the
  // five seconds given.
  r.send(Touched{{"/w/r/done"}, 5s});
  r.event(1, fse::Kind::create, "/w/r/done/file");
  // Three seconds is past the usual two-second wait, so a mark from any of the events above would
  // have been announced by now.
  r.at(3s);
  EXPECT_TRUE(r.events->got.empty());
  r.at(6s);  // the timed quiet is over
  r.event(1, fse::Kind::create, "/w/r/done/file");
  r.at(9s);
  EXPECT_EQ(r.events->got.size(), 1u);
}

TEST(WatchLoop, ALongRunOfEventsIsReportedAfterTenSeconds) {
  Rig r;
  r.roots({"/w/r"});
  // One event a second keeps restarting the two-second wait, which would put off the announcement
  // for as long as the changes go on. The ten-second limit, counted from the first event, ends
  // that.
  for (int s = 0; s <= 10; ++s) {
    r.now = r.start + std::chrono::seconds(s);
    r.event(1, fse::Kind::create, "/w/r/d" + std::to_string(s) + "/f");
    r.loop->end_pass(r.now);
    if (s < 10) {
      EXPECT_TRUE(r.events->got.empty()) << s;
    }
  }
  EXPECT_EQ(r.events->got.size(), 1u);
}

TEST(WatchLoop, AHushedRootIsUnwatchedUntilItsGuardEnds) {
  Rig r;
  r.roots({"/w/r"});
  auto [tx, rx] = channel<QuietReady>();
  // The quiet names the parent /w and still reaches the root below it. The number 4 ties this
  // request to the QuietEnd that lifts it.
  r.send(Quiet{{"/w"}, tx, 4});
  EXPECT_EQ(r.calls.unwatched, (std::vector<std::uint64_t>{1}));
  r.send(QuietEnd{4});
  // The root is watched a second time once the guard has ended.
  EXPECT_EQ(r.calls.watched.size(), 2u);
  r.event(1, fse::Kind::create, "/w/r/x/y");  // its own change, in the five seconds after
  r.at(3s);
  EXPECT_TRUE(r.events->got.empty());
}

TEST(WatchLoop, LostDetailMarksTheWholeRootUntilALaterScan) {
  Rig r;
  r.roots({"/w/r", "/w/s"});
  // The report carries no path, just the flag for lost detail, so the root can be found by its
  // watch id alone: 2 is /w/s.
  r.report(2, fse::Event{fse::Kind::other, fse::Modify::any, {}, true});
  // Lost detail is announced at once, without the two-second wait.
  r.at(0ms);
  ASSERT_EQ(r.events->got.size(), 1u);
  EXPECT_EQ(r.events->got[0]["roots"], nlohmann::ordered_json::array({"/w/s"}));
  EXPECT_TRUE(r.loop->roots()[1].whole);
  // With the whole root marked, further events could add nothing, so the watch is given up until a
  // new scan.
  EXPECT_EQ(r.calls.unwatched, (std::vector<std::uint64_t>{2}));
  r.roots({"/w/r", "/w/s"}, 10);  // the same scan: still whole-root-marked
  EXPECT_TRUE(r.loop->roots()[1].whole);
  // The scan time 20 is later than the 10 held so far, so the mark is out of date: it is cleared
  // and the root watched again.
  r.roots({"/w/r", "/w/s"}, 20);  // rescanned
  EXPECT_FALSE(r.loop->roots()[1].whole);
  EXPECT_TRUE(r.loop->roots()[1].watching);
  EXPECT_TRUE(r.loop->roots()[1].marks.empty());

  // Dropped reports count as lost detail too.
  r.shared->dropped.push_back(1);
  // The list holds watch ids, here the one of /w/r, and the end of the pass turns it into a
  // whole-root mark.
  r.at(1s);
  EXPECT_TRUE(r.loop->roots()[0].whole);
}

TEST(WatchLoop, ChangesDuringABurstPauseMarkTheWholeRootWhenItEnds) {
  for (const bool changed : {true, false}) {
    SCOPED_TRACE(changed ? "a change in the pause" : "none");
    Rig r;
    r.roots({"/w/r"});
    // Many events that change nothing of the map: the root pauses instead of overflowing.
    for (int i = 0; i < 30'001; ++i) r.event(1, fse::Kind::create, "/w/r/.git/index");
    r.at(0ms);
    ASSERT_TRUE(r.loop->roots()[0].paused_until);
    EXPECT_TRUE(r.loop->roots()[0].watching);  // kept: nothing in the pause is lost
    r.at(3s);
    if (changed) r.event(1, fse::Kind::create, "/w/r/b/new");
    r.at(59s);
    // The change at three seconds would normally be announced at five. During the pause it is held
    // back until the full minute is over.
    EXPECT_TRUE(r.events->got.empty());
    r.at(60s);
    EXPECT_EQ(r.events->got.size(), changed ? 1u : 0u);
    // The pause keeps no detail, so a change in it can be answered with nothing finer than a mark
    // on the whole root.
    EXPECT_EQ(r.loop->roots()[0].whole, changed);
    EXPECT_FALSE(r.loop->roots()[0].paused_until);
  }
}

TEST(WatchLoop, ASystemLimitLeavesTheRootUnwatchedUntilTheNextRoots) {
  Rig r;
  r.roots({"/w/big", "/w/small"});
  // report() takes events, and this is an error, so the count is raised here directly.
  r.shared->in_flight.fetch_add(1);
  // inotify answers ENOSPC when the user's limit of watches is reached. The warning has to name
  // both the root concerned and the setting to raise.
  r.send(FsReport{fse::Report{1, fse::Error{ENOSPC}}});
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("/w/big"), std::string::npos);
  EXPECT_NE(r.warnings[0].find("fs.inotify.max_user_watches"), std::string::npos);
  EXPECT_FALSE(r.loop->roots()[0].watching);
  EXPECT_TRUE(r.loop->roots()[1].watching);
  // The failure of one root must not disturb the other, which still announces its changes.
  r.event(2, fse::Kind::create, "/w/small/x/y");
  r.at(2s);
  EXPECT_EQ(r.events->got.size(), 1u);
  // The scan time is unchanged; receiving the roots again is enough for another attempt.
  r.roots({"/w/big", "/w/small"});
  EXPECT_TRUE(r.loop->roots()[0].watching);
}

TEST(WatchLoop, OffOrHiddenStopsEveryWatch) {
  Rig r;
  r.roots({"/w/r"});
  r.send(Enabled{false});
  EXPECT_EQ(r.calls.unwatched, (std::vector<std::uint64_t>{1}));
  r.send(Enabled{true});
  r.send(WindowHidden{true});
  // One unwatch came from switching off and one from hiding the window, with a new watch in
  // between.
  EXPECT_EQ(r.calls.unwatched.size(), 2u);
  // A false result from apply tells the caller to stop running the loop.
  EXPECT_FALSE(r.loop->apply(Stop{}, r.now));
}

// A root just scanned is watched from the start of its walk, once; not when the watch was
// off meanwhile. Its early changes are marked like any other.
TEST(WatchLoop, AJustScannedRootIsWatchedFromTheStartOfItsWalk) {
  Rig r;
  // The third value is the start of the walk, and it must reach the facility unchanged as since.
  r.send(Roots{{RootTime{"/w/r", 10, 1234}}});
  ASSERT_EQ(r.calls.since.size(), 1u);
  EXPECT_EQ(r.calls.since[0], std::optional<std::int64_t>(1234));
  fse::Event early{fse::Kind::create, fse::Modify::any, {"/w/r/a/new.txt"}};
  // The flag marks a change from the time of the walk. It takes the normal route all the same and
  // ends as a mark on its folder.
  early.early = true;
  r.report(1, early);
  r.at(3s);
  ASSERT_EQ(r.loop->roots()[0].marks.size(), 1u);
  EXPECT_EQ(r.loop->roots()[0].marks[0].key, "/w/r/a");
  EXPECT_TRUE(r.loop->roots()[0].early.empty());  // handed over with the report

  r.send(Enabled{false});
  r.send(Roots{{RootTime{"/w/r", 20, 5678}}});
  // The root arrived while the watch was off, so it is first watched here, and the start of its
  // walk, 5678, is no longer passed on.
  r.send(Enabled{true});
  ASSERT_EQ(r.calls.since.size(), 2u);
  EXPECT_EQ(r.calls.since[1], std::nullopt);
}

TEST(WatchLoop, MarksReachTheCacheAndTheHeldView) {
  char tmpl[] = "/tmp/zelto-watch-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(tmpl);
  {
    // The state is declared before the rig, so the loop that holds its address is destroyed first.
    AppState state(dir);
    view::ScanView v;
    v.root = "/w/r";
    v.scanned_at = state.now_seconds();
    {
      // The lock is confined to this block, so it is released before the loop works on the same
      // cache.
      auto c = state.cache.lock();
      ASSERT_TRUE(c->put({zelto_scan::DirNode{}}, 4, v));
    }
    *state.current.lock() = v;
    Rig r;
    // The rig's own loop was set up without a state. It is dropped and built again with one, while
    // the rig's events, calls and shared data stay in use.
    r.loop.reset();
    watch::Setup s;
    s.app = &r.app;
    s.state = &state;
    s.facility =
        [&](fse::Handler) -> std::expected<std::unique_ptr<fse::Notifier>, std::error_code> {
      return std::make_unique<FakeFacility>(&r.calls);
    };
    s.volumes = [] {
      return std::vector<zelto_scan::volumes::Volume>{
          {"/", "root", "ext4", 1, 1, zelto_scan::volumes::VolumeKind::fixed}};
    };
    auto [tx, rx] = channel<Message>();
    r.loop.emplace(std::move(s), tx, r.shared);
    r.roots({"/w/r"});
    r.event(1, fse::Kind::create, "/w/r/Docs/n.txt");
    r.at(2s);
    ASSERT_EQ(r.events->got.size(), 1u);
    // The changed root is the one in the held view, so the announcement says that the view on
    // screen is affected.
    EXPECT_EQ(r.events->got[0]["current"], true);
    // The mark shows in both places: the held view and the cache entry turn stale, and the cached
    // tree also records which folder changed.
    EXPECT_TRUE((*state.current.lock())->stale);
    auto c = state.cache.lock();
    EXPECT_TRUE(c->entries().at(0).stale);
    ASSERT_EQ(c->trees().at(0).set.changed.size(), 1u);
    EXPECT_EQ(c->trees().at(0).set.changed[0].key, "/w/r/Docs");
    // The file was created directly in Docs, so a fresh look at that one folder is enough and the
    // tree flag stays off.
    EXPECT_FALSE(c->trees().at(0).set.changed[0].tree);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelto_desktop_lib::watch
