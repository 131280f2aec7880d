/*
 * Runs plans on real files and follows them through execution, undo of a whole plan or of chosen
 * steps, and recovery of steps that were begun but not finished. Execution journals its steps in
 * the data folder, and undo and recovery work from that journal. A claim on the identifier keeps
 * two pieces of work off the same plan, and the busy count stays raised until the last notice is
 * out. Notices, journal length and files on disk show how far refused work got.
 */
#include "zelto_desktop_lib/hold/emptied.hpp"
#include "zelto_desktop_lib/plans/recover.hpp"
#include "zelto_desktop_lib/plans/run.hpp"

#include <zelto_fsops/journal.hpp>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

namespace fs = std::filesystem;
using namespace zelto_desktop_lib;
using zelto_base::record::compact;
using zelto_fsops::Mode;
using zelto_fsops::Plan;
using zelto_fsops::Relocate;
using zelto_fsops::Rename;

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/zelto-run-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  fs::path operator/(const std::string& rel) const { return path_ / rel; }

 private:
  fs::path path_;
};

void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// Every work-progress notice, with the count of running work when it went out.
class Recorder final : public EventSink {
 public:
  // Keeps a reference, so the state has to outlive the recorder; Fixture declares them in that
  // order.
  explicit Recorder(const AppState& state) : state_(state) {}
  void emit(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mu_);
    // The count is read as the notice goes out; after the work has returned it would be back at
    // zero.
    sent.push_back(std::string(event) + " " + compact(payload) + " busy " +
                   std::to_string(state_.busy.load()));
  }
  std::vector<std::string> sent;

 private:
  const AppState& state_;
  std::mutex mu_;
};

// The member order matters: w and data are built from t, the state from data and the recorder from
// the state. Destruction runs the other way and removes the folder last.
struct Fixture {
  TempDir t;
  fs::path w = t / "w";
  fs::path data = t / "data";
  AppState state{data};
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>(state);
  progress::AppSlot slot;

  Fixture() {
    auto app = std::make_shared<AppHandle>();
    app->events = recorder;
    slot.set(app);
    // Only w is created. The data folder is left out, so that its absence can show that a refused
    // plan wrote nothing.
    fs::create_directories(w);
  }
  // Reads the file anew on each call, so lines appended since the last call are seen.
  std::vector<zelto_fsops::journal::JournalLine> journal() const {
    return zelto_fsops::journal::Journal(data / "journal/journal.jsonl").lines().value();
  }
};

// Builds the text that Recorder stores. The name goes in without escaping, so it must contain no
// quote or backslash.
std::string notice(const char* stage, int done, int total, const char* name, int busy) {
  return std::string("work-progress {\"stage\":\"") + stage +
         "\",\"done\":" + std::to_string(done) + ",\"total\":" + std::to_string(total) +
         ",\"name\":\"" + name + "\"} busy " + std::to_string(busy);
}

TEST(Execute, RunsAPlanWithItsNoticesWhileCountedAsRunningWork) {
  Fixture f;
  write_file(f.w / "a", "a");
  write_file(f.w / "b", "b");
  const Plan plan{
      "pln_two",
      "",
      {Relocate{Mode::Move, f.w / "a", f.w / "x/a"}, Relocate{Mode::Move, f.w / "b", f.w / "x/b"}}};
  ASSERT_EQ(execute(f.state, plan, f.slot).value(), 2u);
  // "done" counts the steps finished before the named one, so two steps give 0 and 1 and never 2.
  // The end notice still shows busy 1, so the count drops only after it.
  EXPECT_EQ(f.recorder->sent,
            (std::vector<std::string>{notice("check", 0, 2, "", 1), notice("run", 0, 2, "a", 1),
                                      notice("run", 1, 2, "b", 1), notice("end", 0, 0, "", 1)}));
  EXPECT_EQ(f.state.busy.load(), 0u);
  // Two lines for each of the two steps, the first being its "begin".
  EXPECT_EQ(f.journal().size(), 4u);
  zelto_base::record::Json reply = RunReply{"pln_two", 2};
  EXPECT_EQ(compact(reply), R"({"plan_id":"pln_two","done":2})");

  f.recorder->sent.clear();
  EXPECT_EQ(undo_now(f.state, "pln_two", f.slot).value(), 2u);
  // Undo goes backwards, b before a, so that a step is taken back before those it may have built
  // on.
  EXPECT_EQ(f.recorder->sent,
            (std::vector<std::string>{notice("undo", 0, 2, "b", 1), notice("undo", 1, 2, "a", 1),
                                      notice("end", 0, 0, "", 1)}));
  EXPECT_TRUE(fs::exists(f.w / "a") && fs::exists(f.w / "b"));
  f.recorder->sent.clear();
  auto none = undo_now(f.state, "pln_two", f.slot);
  ASSERT_FALSE(none);
  EXPECT_EQ(compact(none.error().to_json()),
            R"({"code":"err-generic","detail":"되돌릴 작업이 없습니다: pln_two"})");
  // With nothing to undo there is no undo notice, but the end notice still goes out.
  EXPECT_EQ(f.recorder->sent, std::vector<std::string>{notice("end", 0, 0, "", 1)});
  EXPECT_EQ(f.state.busy.load(), 0u);
}

TEST(Execute, RefusedPlansStillEndTheirWork) {
  Fixture f;
  auto r = execute(f.state, {"pln_gone", "", {Rename{f.w / "gone", "x"}}}, f.slot);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, "err-generic");
  EXPECT_TRUE(
      r.error().detail.starts_with("실행 전 점검에서 막혔습니다: [Issue { op_index: 0, "
                                   "kind: SourceMissing"));
  // The check is announced before it fails, so the end notice has to follow, or the announced work
  // would seem to go on.
  EXPECT_EQ(f.recorder->sent,
            (std::vector<std::string>{notice("check", 0, 1, "", 1), notice("end", 0, 0, "", 1)}));
  f.recorder->sent.clear();
  // A plan without steps is no error: it runs to a count of 0 and sends both notices.
  EXPECT_EQ(execute(f.state, {"pln_empty", "", {}}, f.slot).value(), 0u);
  EXPECT_EQ(f.recorder->sent,
            (std::vector<std::string>{notice("check", 0, 0, "", 1), notice("end", 0, 0, "", 1)}));
}

// An identifier becomes part of holding-folder paths: one that is not a plain name is
// refused before anything is journaled, created or announced.
TEST(Execute, RefusesIdentifiersThatAreNotPlainNames) {
  for (const std::string& id :
       std::vector<std::string>{"../x", "", "a/b", "pln x", std::string(129, 'p'), "pln\xff"}) {
    // A new fixture for each identifier, so that no earlier round can have created the data folder
    // whose absence is checked below.
    Fixture f;
    write_file(f.w / "a", "a");
    auto r = execute(f.state, {id, "", {Relocate{Mode::CopyVerify, f.w / "a", f.w / "b"}}}, f.slot);
    ASSERT_FALSE(r) << id;
    EXPECT_TRUE(r.error().detail.starts_with("계획 식별자가 올바르지 않습니다: ")) << id;
    EXPECT_TRUE(f.recorder->sent.empty());
    EXPECT_FALSE(fs::exists(f.data));
    EXPECT_FALSE(fs::exists(f.w / "b"));
  }
}

// While some work holds a plan, nothing else may run or undo it, and recovery does not
// take its "begin" steps for interrupted ones.
TEST(RunningPlans, KeepOtherWorkOffAPlanInProgress) {
  Fixture f;
  write_file(f.w / "a", "a");
  const Plan plan{"pln_live", "", {Relocate{Mode::Move, f.w / "a", f.w / "x/a"}}};
  // The optional lets the test end the claim at a chosen point, since destroying the claim frees
  // the plan.
  std::optional<plans::PlanClaim> held;
  held.emplace(f.state.running_plans.claim("pln_live").value());
  EXPECT_FALSE(f.state.running_plans.claim("pln_live"));
  const std::string busy =
      R"({"code":"err-generic","detail":"이미 진행 중인 계획입니다: pln_live"})";
  EXPECT_EQ(compact(execute(f.state, plan, f.slot).error().to_json()), busy);
  EXPECT_EQ(compact(undo_now(f.state, "pln_live", f.slot).error().to_json()), busy);
  EXPECT_EQ(compact(undo_steps(f.state, "pln_live", {0}).error().to_json()), busy);
  // Not even an end notice: a plan in progress is refused before the work is announced or counted,
  // unlike one that fails its check.
  EXPECT_TRUE(f.recorder->sent.empty());
  EXPECT_EQ(f.state.busy.load(), 0u);

  // A run of it that is under way has journaled its step's "begin".
  auto journal = zelto_fsops::journal::Journal::in_folder(f.data / "journal").value();
  // Written by hand, because a real run would go on to finish its step. This leaves the journal as
  // an interruption right after "begin" would.
  auto begin = zelto_fsops::journal::JournalLine::make("pln_live", 0, plan.ops[0],
                                                       zelto_fsops::journal::Phase::Begin);
  // A fixed time, so that the listing below can be compared as text.
  begin.at = 1700000000;
  ASSERT_TRUE(journal.append(begin));
  EXPECT_EQ(compact(plans::recover_list(f.state).value()), "[]");
  zelto_base::record::Json report = plans::recover_apply(f.state, false).value();
  EXPECT_EQ(compact(report), R"({"kept":0,"rolled_back":0,"failed":[]})");
  // Still the one line written above: recovery has added nothing for the claimed plan.
  EXPECT_EQ(f.journal().size(), 1u);

  held.reset();  // the run is gone: now its step is an interrupted one
  // The file is still at w/a and nothing is at w/x/a, so the begun step is listed as not started.
  EXPECT_EQ(compact(plans::recover_list(f.state).value()),
            R"([{"plan_id":"pln_live","seq":0,"state":"not_started","op":{"index":0,)"
            R"("kind":"relocate","mode":"move","src":")" +
                (f.w / "a").native() + R"(","dst":")" + (f.w / "x/a").native() +
                R"(","bytes":0},"at":1700000000,"undo":false}])");
  report = plans::recover_apply(f.state, true).value();
  EXPECT_EQ(compact(report), R"({"kept":0,"rolled_back":1,"failed":[]})");
  // Recovery must leave no claim behind, or the run on the next line would be refused as already
  // in progress.
  EXPECT_FALSE(f.state.running_plans.holds("pln_live"));
  EXPECT_EQ(execute(f.state, plan, f.slot).value(), 1u);
}

TEST(UndoNow, RefusesAPlanWhoseSetAsideItemsWereEmptied) {
  Fixture f;
  write_file(f.w / "a", "a");
  ASSERT_TRUE(execute(f.state, {"pln_e", "", {Relocate{Mode::CopyVerify, f.w / "a", f.w / "c/a"}}},
                      f.slot));
  ASSERT_TRUE(hold::mark_emptied(f.state, {"pln_e"}));
  f.recorder->sent.clear();
  const auto lines = f.journal().size();
  // The plan is now marked as emptied, so undoing it whole is refused with its own code, before
  // any notice, journal line or change to the files.
  auto r = undo_now(f.state, "pln_e", f.slot);
  ASSERT_FALSE(r);
  EXPECT_EQ(compact(r.error().to_json()), R"({"code":"hold-emptied","detail":""})");
  EXPECT_TRUE(f.recorder->sent.empty());
  EXPECT_EQ(f.journal().size(), lines);
  EXPECT_TRUE(fs::exists(f.w / "c/a"));
  EXPECT_EQ(f.state.busy.load(), 0u);
  // Chosen steps reach the engine all the same.
  EXPECT_EQ(undo_steps(f.state, "pln_e", {0}).value(), 1u);
}

TEST(UndoSteps, UndoesOnlyTheChosenStepsWithoutNotices) {
  Fixture f;
  std::vector<zelto_fsops::Op> ops;
  for (int i = 0; i < 4; ++i) {
    write_file(f.w / ("f" + std::to_string(i)), "x");
    ops.push_back(Rename{f.w / ("f" + std::to_string(i)), "g" + std::to_string(i)});
  }
  ASSERT_TRUE(execute(f.state, {"pln_s", "", ops}, f.slot));
  f.recorder->sent.clear();
  // Steps count from 0, so 3 is the last rename, f3 to g3. That g2 is still there shows that the
  // step before it was left alone.
  EXPECT_EQ(undo_steps(f.state, "pln_s", {3}).value(), 1u);
  EXPECT_TRUE(fs::exists(f.w / "f3") && fs::exists(f.w / "g2"));
  EXPECT_TRUE(f.recorder->sent.empty());
  // A step is undone once; asking for it again is an error and not a count of 0.
  EXPECT_EQ(compact(undo_steps(f.state, "pln_s", {3}).error().to_json()),
            R"({"code":"err-generic","detail":"되돌릴 작업이 없습니다: pln_s"})");
}

}  // namespace
