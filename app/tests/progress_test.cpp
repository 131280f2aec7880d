/*
 * Drives the progress senders for plans, shares, exports and duplicate searches with a clock moved
 * by hand, then checks the notices that reached the event sink. A Fixture wires this up: its
 * Recorder is the sink of an AppHandle and stamps each notice with the fake time, so spacing is
 * checked without sleeping. A CancelWatch compares a shared counter with the value it was given,
 * and a changed counter means cancel. Share and export calls then return false, while the
 * duplicate calls return true. The last tests check event payloads and names alone.
 */
#include "zelto_desktop_lib/core/progress.hpp"
#include "zelto_desktop_lib/core/event_payloads.hpp"
#include "zelto_desktop_lib/core/job_progress.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <random>

namespace {

using namespace zelto_desktop_lib;
using namespace std::chrono_literals;
using progress::Instant;

class FakeClock final : public progress::Clock {
 public:
  Instant now() const override { return t_; }
  void advance(std::chrono::milliseconds d) { t_ += d; }
  void rewind(std::chrono::milliseconds d) { t_ -= d; }
  std::chrono::milliseconds elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t_ - Instant{});
  }

 private:
  // Starting an hour after the epoch leaves room for rewind() without going below it.
  Instant t_ = Instant{} + 1h;
};

struct Sent {
  std::string event;
  Json payload;
  // Fake time since the epoch of the clock; the tests use only the difference between two notices.
  std::chrono::milliseconds at;
};

class Recorder final : public EventSink {
 public:
  explicit Recorder(const FakeClock& clock) : clock_(clock) {}
  void emit(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mu_);
    sent.push_back({std::string(event), payload, clock_.elapsed()});
  }
  std::vector<Sent> sent;

 private:
  // Held by reference, so the clock has to outlive the recorder.
  const FakeClock& clock_;
  std::mutex mu_;
};

// The member order matters: the recorder needs the clock, and the app needs the recorder.
// Destruction runs the other way, so the clock goes last.
struct Fixture {
  FakeClock clock;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>(clock);
  std::shared_ptr<AppHandle> app = [this] {
    auto a = std::make_shared<AppHandle>();
    a->events = recorder;
    return a;
  }();
  progress::AppSlot slot;
  Fixture() { slot.set(app); }
};

TEST(Throttle, DueAfterTheIntervalAndNeverWhenTheClockGoesBack) {
  FakeClock clock;
  progress::Throttle t(50ms, clock);
  EXPECT_TRUE(t.take());  // the first notice is always due
  clock.advance(49ms);
  EXPECT_FALSE(t.take());
  // 49 + 1 ms is exactly the interval, and that already counts as due.
  clock.advance(1ms);
  EXPECT_TRUE(t.take());
  // The clock now reads 10 ms before the last notice taken. That must count as not due, and must
  // not wrap to a huge elapsed time.
  clock.rewind(10ms);
  EXPECT_FALSE(t.take());
  // From 10 ms before the last notice to 90 ms after it, which is past the 50 ms interval.
  clock.advance(100ms);
  EXPECT_TRUE(t.take());
}

// Steps at random moments: the first and the last always go out, and every other notice
// is at least the interval after the one before it.
TEST(ProgressSink, FirstAndLastAlwaysOthersSpacedByTheInterval) {
  // The fixed seed gives the same rounds on every run, so a round number in a failure message can
  // be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    Fixture f;
    progress::Sink sink(f.slot, f.clock);
    const std::uint64_t n = 1 + rng() % 60;
    sink.check(n);
    for (std::uint64_t i = 0; i < n; ++i) {
      // Gaps are 0 to 39 ms, each shorter than the 50 ms interval, so some notices have to be
      // dropped in longer rounds.
      f.clock.advance(std::chrono::milliseconds(rng() % 40));
      sink.step(progress::Sink::Step::run, i, n, "/data/item" + std::to_string(i));
    }
    const auto& sent = f.recorder->sent;
    // The least is the check, the first step and the last step; with n == 1 the first step is also
    // the last.
    ASSERT_GE(sent.size(), n == 1 ? 2u : 3u);
    EXPECT_EQ(sent.front().payload["stage"], "check");
    EXPECT_EQ(sent.front().payload["total"], n);
    EXPECT_EQ(sent[1].payload["done"], 0u);
    // done counts the steps finished before the named one, so the last step reports n - 1.
    EXPECT_EQ(sent.back().payload["done"], n - 1);
    EXPECT_EQ(sent.back().payload["name"], "item" + std::to_string(n - 1));
    // The check and the first step go out regardless of the interval, and so does the last step.
    // The loop therefore starts at index 2 and stops before the last.
    for (std::size_t k = 2; k + 1 < sent.size(); ++k) {
      EXPECT_GE(sent[k].at - sent[k - 1].at, 50ms) << "round " << round << " notice " << k;
    }
  }
}

TEST(ProgressSink, OneStepPlanSendsItsOnlyStepAtOnce) {
  Fixture f;
  progress::Sink sink(f.slot, f.clock);
  sink.check(1);
  // The clock has not moved since the check, so this step gets through only because it is the
  // first and last of its plan.
  sink.step(progress::Sink::Step::undo, 0, 1, "/a/b.txt");
  ASSERT_EQ(f.recorder->sent.size(), 2u);
  EXPECT_EQ(zelto_base::record::compact(f.recorder->sent[1].payload),
            R"({"stage":"undo","done":0,"total":1,"name":"b.txt"})");
  EXPECT_EQ(f.recorder->sent[1].event, "work-progress");
}

TEST(ProgressSink, StepNames) {
  EXPECT_EQ(progress::step_name("/a/b.txt"), "b.txt");
  EXPECT_EQ(progress::step_name("/a/dir/"), "dir");
  EXPECT_EQ(progress::step_name("/a/.."), "");
  EXPECT_EQ(progress::step_name("/"), "");
  // A byte that is not valid UTF-8 becomes U+FFFD, the three bytes EF BF BD, so the name can be
  // put into JSON.
  EXPECT_EQ(progress::step_name("/a/b\xff"), "b\xEF\xBF\xBD");
}

TEST(ProgressEmit, NothingBeforeTheSlotIsFilled) {
  FakeClock clock;
  progress::AppSlot empty;
  progress::emit("run", 1, 2, "x", empty);  // must not crash
  // A sink may be built over an empty slot too; its notices are dropped.
  progress::Sink sink(empty, clock);
  sink.check(3);
  SUCCEED();
}

TEST(ProgressEmit, TheSlotKeepsItsFirstHandle) {
  Fixture f;
  auto other = std::make_shared<AppHandle>();
  // The second handle was given no recorder, so the notice below can only arrive through the
  // first.
  EXPECT_FALSE(f.slot.set(other));
  progress::emit("end", 0, 0, "", f.slot);
  ASSERT_EQ(f.recorder->sent.size(), 1u);
  EXPECT_EQ(zelto_base::record::compact(f.recorder->sent[0].payload),
            R"({"stage":"end","done":0,"total":0,"name":""})");
}

// At this pace 1 MiB takes 16 chunks, or 80 ms, while the 120 ms interval spans 24 chunks. Both
// limits have to hold: each notice brings at least 1 MiB more, and no two are closer than 120 ms.
TEST(ShareProgress, OneBigFileSendsAtMostOneNoticePerMebibyteAndInterval) {
  Fixture f;
  std::atomic<std::uint64_t> cancel{4};
  share::Progress p(*f.app, CancelWatch{&cancel, 4}, f.clock);
  share::Counters c;
  c.total_bytes = 10u << 20;
  std::uint64_t last_handed = 0;
  for (int chunk = 0; chunk < 160; ++chunk) {  // 64 KiB chunks, 5 ms apart
    f.clock.advance(5ms);
    const auto before = f.recorder->sent.size();
    EXPECT_TRUE(p.hash_progress(c, 64u << 10));
    if (f.recorder->sent.size() != before) {
      const auto hashed = f.recorder->sent.back().payload["bytes_hashed"].get<std::uint64_t>();
      EXPECT_GE(hashed - last_handed, 1u << 20);
      last_handed = hashed;
    }
  }
  const auto& sent = f.recorder->sent;
  ASSERT_FALSE(sent.empty());
  for (std::size_t k = 1; k < sent.size(); ++k) EXPECT_GE(sent[k].at - sent[k - 1].at, 120ms);
  EXPECT_EQ(zelto_base::record::compact(sent[0].payload),
            R"({"files":0,"bytes_hashed":1048576,"total_bytes":10485760})");
  // The counter moves from 4 to 5 and no longer equals the watched value, so the call tells its
  // caller to stop.
  cancel.fetch_add(1);
  EXPECT_FALSE(p.emit_progress(c));
}

TEST(ShareProgress, SixtyFourFilesAlsoHandOver) {
  Fixture f;
  std::atomic<std::uint64_t> cancel{0};
  share::Progress p(*f.app, CancelWatch{&cancel, 0}, f.clock);
  share::Counters c;
  // Ten bytes are far below a mebibyte, so only the file count can hand over. The clock stands
  // still, and nothing goes out at 63 files although a first notice would be due.
  c.files = 63;
  EXPECT_TRUE(p.hash_progress(c, 10));
  EXPECT_TRUE(f.recorder->sent.empty());
  c.files = 64;
  EXPECT_TRUE(p.hash_progress(c, 10));
  EXPECT_EQ(f.recorder->sent.size(), 1u);
}

TEST(ExportProgress, TheLastFileIsAlwaysSent) {
  Fixture f;
  std::atomic<std::uint64_t> cancel{0};
  export_::Progress p(*f.app, CancelWatch{&cancel, 0}, f.clock);
  EXPECT_TRUE(p.emit_progress(0, 1, "a.pdf", 0, 10));
  f.clock.advance(10ms);
  // Only 10 ms have passed, but done equals total, so the interval does not hold this notice back.
  EXPECT_TRUE(p.emit_progress(1, 1, "a.pdf", 10, 10));
  ASSERT_EQ(f.recorder->sent.size(), 2u);
  EXPECT_EQ(zelto_base::record::compact(f.recorder->sent[1].payload),
            R"({"done":1,"total":1,"current":"a.pdf","bytes_done":10,"bytes_total":10})");
  // Within the interval and not the last: dropped.
  f.clock.advance(10ms);
  EXPECT_TRUE(p.emit_progress(0, 2, "b", 0, 1));
  EXPECT_EQ(f.recorder->sent.size(), 2u);
  cancel.store(1);
  EXPECT_FALSE(p.emit_progress(0, 2, "b", 0, 1));
}

TEST(DupProgress, VerifyNeverReportsMoreThanItsTotalAndSeesACancel) {
  Fixture f;
  std::atomic<std::uint64_t> turn{3};
  dup::VerifyProgress v(*f.app, CancelWatch{&turn, 3}, 100, f.clock);
  // False means go on here, the opposite of the share and export calls.
  EXPECT_FALSE(v.verify_progress(60));
  f.clock.advance(200ms);
  // The count is now 60 + 60 = 120, but the notice is capped at the total of 100.
  EXPECT_FALSE(v.verify_progress(60));
  ASSERT_EQ(f.recorder->sent.size(), 2u);
  EXPECT_EQ(zelto_base::record::compact(f.recorder->sent[1].payload),
            R"({"stage":"verify","files":0,"bytes":100,"total":100})");
  turn.fetch_add(1);
  f.clock.advance(1ms);  // no notice due, the cancel is still seen
  EXPECT_TRUE(v.verify_progress(1));
  EXPECT_EQ(f.recorder->sent.size(), 2u);
}

// The picks of one plan share one clock: a new pick starts its count afresh and says so
// only when a notice is due.
TEST(DupProgress, VerifyPicksShareOneClock) {
  Fixture f;
  std::atomic<std::uint64_t> turn{0};
  dup::VerifyProgress v(*f.app, CancelWatch{&turn, 0}, 0, f.clock);
  EXPECT_FALSE(v.start(50));
  EXPECT_FALSE(v.verify_progress(50));
  // This resets the byte count and sets the new total. The later notice therefore says 30 of 70
  // and not 80.
  EXPECT_FALSE(v.start(70));  // within 120 ms of the first: counted, not sent
  f.clock.advance(120ms);
  EXPECT_FALSE(v.verify_progress(30));
  ASSERT_EQ(f.recorder->sent.size(), 2u);
  EXPECT_EQ(zelto_base::record::compact(f.recorder->sent[0].payload),
            R"({"stage":"verify","files":0,"bytes":0,"total":50})");
  EXPECT_EQ(zelto_base::record::compact(f.recorder->sent[1].payload),
            R"({"stage":"verify","files":0,"bytes":30,"total":70})");
  turn.store(1);
  EXPECT_TRUE(v.start(1));
}

TEST(DupProgress, CompareTotalIsNeverBelowTheCount) {
  Fixture f;
  std::atomic<std::uint64_t> turn{0};
  progress::Throttle throttle(progress::kScanInterval, f.clock);
  dup::CompareProgress c(*f.app, CancelWatch{&turn, 0}, throttle);
  // One comparison is announced but three follow, so the total has to grow with the count: the
  // last notice says 3 of 3. Its 15 bytes include the second call, which was not sent.
  c.expect(1);
  EXPECT_FALSE(c.compare_progress(5));
  f.clock.advance(50ms);
  EXPECT_FALSE(c.compare_progress(5));  // within 120 ms: counted, not sent
  f.clock.advance(100ms);
  EXPECT_FALSE(c.compare_progress(5));
  ASSERT_EQ(f.recorder->sent.size(), 2u);
  EXPECT_EQ(zelto_base::record::compact(f.recorder->sent[1].payload),
            R"({"stage":"compare","files":3,"bytes":15,"total":3})");
}

// One clock for the walk and the compare step, started with the search: nothing in the
// first 120 ms, and a compare notice right after a walk notice waits its turn.
TEST(DupProgress, TheSearchStagesShareOneClock) {
  Fixture f;
  std::atomic<std::uint64_t> turn{4};
  dup::SearchProgress p(*f.app, CancelWatch{&turn, 4}, f.clock);
  EXPECT_FALSE(p.walked(10, 100));
  f.clock.advance(119ms);
  EXPECT_FALSE(p.walked(20, 200));
  EXPECT_TRUE(f.recorder->sent.empty());
  f.clock.advance(1ms);
  // 119 + 1 ms makes the first notice due. walked() takes running totals, so the notice says 30
  // files and 300 bytes, not the sum of the three calls.
  EXPECT_FALSE(p.walked(30, 300));
  p.expect(7);
  f.clock.advance(60ms);
  // sampled() adds up instead: this call is not sent, but its 1000 bytes are part of the 3000
  // reported 60 ms later.
  EXPECT_FALSE(p.sampled(1000));
  f.clock.advance(60ms);
  EXPECT_FALSE(p.sampled(2000));
  ASSERT_EQ(f.recorder->sent.size(), 2u);
  EXPECT_EQ(f.recorder->sent[0].event, "dup-progress");
  EXPECT_EQ(zelto_base::record::compact(f.recorder->sent[0].payload),
            R"({"stage":"walk","files":30,"bytes":300,"total":0})");
  EXPECT_EQ(zelto_base::record::compact(f.recorder->sent[1].payload),
            R"({"stage":"compare","files":2,"bytes":3000,"total":7})");
  EXPECT_EQ(f.recorder->sent[1].at - f.recorder->sent[0].at, 120ms);
  turn.fetch_add(1);
  EXPECT_TRUE(p.walked(1, 1));
  EXPECT_TRUE(p.sampled(1));
}

TEST(EventPayloads, McpRanListsItsMembersByName) {
  events::McpRan ran{"claude", 0, "pln_1", "tidy", 4};
  EXPECT_EQ(zelto_base::record::compact(ran.to_json()),
            R"({"client":"claude","done":0,"plan_id":"pln_1","summary":"tidy","undone":4})");
  // An empty undone leaves the member out altogether, with no null, whereas a done of 0 is still
  // written.
  ran.undone.reset();
  ran.done = 2;
  EXPECT_EQ(zelto_base::record::compact(ran.to_json()),
            R"({"client":"claude","done":2,"plan_id":"pln_1","summary":"tidy"})");
}

TEST(EventPayloads, ScanRecordsKeepTheirOrder) {
  // Members stay in the order of the record; sorted by name, "bytes" would come first.
  EXPECT_EQ(zelto_base::record::compact(events::ScanProgress{1, 2, 3, true, false}.to_json()),
            R"({"dirs":1,"files":2,"bytes":3,"resumed":true,"fast":false})");
  EXPECT_EQ(zelto_base::record::compact(events::ScanPhase{"classify", 0, 0}.to_json()),
            R"({"phase":"classify","done":0,"total":0})");
}

// Letters, digits and the signs - / : _ pass; the empty name, spaces, dots and non-ASCII letters
// are refused.
TEST(EventPayloads, EventNames) {
  for (const char* ok : {"work-progress", "a/b:c_d", "X9"})
    EXPECT_TRUE(events::valid_event_name(ok)) << ok;
  for (const char* bad : {"", "a b", "ä", "a.b"})
    EXPECT_FALSE(events::valid_event_name(bad)) << bad;
}

}  // namespace
