/*
 * Recreates the disk and journal that a killed run or undo leaves behind, then checks how the open
 * step is classified and resolved. The journal says which step was open, and the disk decides how
 * far it got. Executor::interrupted lists such steps with their state, and Executor::recover
 * resolves them, finishing or reversing as the caller chose, and appends a closing line for each
 * step it settles. Tests arrange the files, write the opening line through Bench, recover, and
 * compare both the files and the appended lines. A step that cannot be resolved must get no
 * closing line, so that it is offered again.
 */
#include "zelto_fsops/recovery.hpp"
#include "zelto_fsops/executor.hpp"
#include "zelto_fsops/ops.hpp"

#include "temp_dir.hpp"
#include "trees.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zelto_fsops;
using namespace zelto_fsops::recovery;
using zelto_fsops::testing::make_tree;
using zelto_fsops::testing::manifest;
using zelto_fsops::testing::present;
using zelto_fsops::testing::read_file;
using zelto_fsops::testing::TempDir;
using zelto_fsops::testing::write_file;
namespace fs = std::filesystem;
using journal::JournalLine;
using journal::Phase;

// Member order matters: w and the journal path are built from t, and the executor takes the
// journal. The journal file lies beside w and not in it, so a manifest of w shows just what the
// steps did.
struct Bench {
  TempDir t;
  Path w = t / "w";
  journal::Journal journal{t / "journal.jsonl"};
  Executor ex{journal};

  Bench() { fs::create_directories(w); }
  // The "begin" line a stopped run left for the step.
  JournalLine begin(const Op& op, std::uint64_t seq = 3, std::vector<Path> made = {},
                    const std::string& plan = "pln_x") const {
    // The defaults, plan "pln_x" and step 3, are where the "pln_x-3" in the hold paths below comes
    // from. A test that passes another plan or number gets other hold names.
    auto line = JournalLine::make(plan, seq, op, Phase::Begin);
    line.made = std::move(made);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(journal.append(line));
    return line;
  }
  // The lines recovery appended, after the `skip` lines that were there.
  std::vector<JournalLine> added(std::size_t skip) const {
    // The journal must hold at least `skip` lines, or the range would start past its end.
    auto all = journal.lines().value();
    return {all.begin() + static_cast<std::ptrdiff_t>(skip), all.end()};
  }
};

TEST(Recovery, ClassifiesWhatTheDiskShows) {
  struct Case {
    const char* name;
    // Both the step and the disk are functions of the work folder, whose path is not known until
    // the case has its own Bench.
    std::function<Op(const Path&)> op;
    std::function<void(const Path&)> disk;
    std::string state;
    StepState step;
  };
  // The arguments run target first, as in create_symlink; missing parents of the link are made.
  const auto link = [](const Path& target, const Path& at) {
    fs::create_directories(at.parent_path());
    fs::create_symlink(target, at);
  };
  // Spelled out by hand, so that a change to the hold layout shows up here.
  const auto hold = [](const Path& w) { return w / ".zelto-hold/pln_x-3/s"; };
  const auto reloc = [](Mode m) {
    return [m](const Path& w) { return Op{Relocate{m, w / "s", w / "d/s"}}; };
  };
  const auto replace = [](const Path& w) {
    return Op{ReplaceWithLink{w / "s", w / "h/s", w / "t"}};
  };
  // The coarse state groups the fine ones: BothSides, HeldOnly, CopyOnly, CaseTemp and Unknown are
  // all Partial.
  constexpr auto NS = StepState::NotStarted;
  constexpr auto P = StepState::Partial;
  constexpr auto F = StepState::Finished;
  // The Korean text says that the disk does not match the journal. It is only the end of the
  // reason, as the beginning depends on what was found.
  const std::string mismatch = ": 디스크가 작업 기록과 맞지 않습니다";
  // needs_link means the work is done but the link it should leave is missing; stub means an empty
  // folder stands where the source or the link belongs. With source and destination both present,
  // a move is BothSides and a copy without a hold is CopyOnly, since neither shows whether the
  // destination is complete. For a copy, the hold proves the copying was over, because the
  // original is put there afterwards.
  const std::vector<Case> cases{
      {"link not made", reloc(Mode::LinkOnly), [](const Path& w) { write_file(w / "s", "s"); },
       "NotStarted", NS},
      {"link made", reloc(Mode::LinkOnly),
       [&](const Path& w) {
         write_file(w / "s", "s");
         link(w / "s", w / "d/s");
       },
       "Finished { needs_link: false, stub: false }", F},
      {"empty folder for the link", reloc(Mode::LinkOnly),
       [](const Path& w) { fs::create_directories(w / "d/s"); },
       "Finished { needs_link: true, stub: true }", F},
      {"a file for the link", reloc(Mode::LinkOnly),
       [](const Path& w) { write_file(w / "d/s", "x"); }, "Unknown", P},
      {"move not begun", reloc(Mode::Move), [](const Path& w) { write_file(w / "s", "s"); },
       "NotStarted", NS},
      {"move lost both", reloc(Mode::Move), [](const Path&) {}, "Unknown", P},
      {"moved and linked", reloc(Mode::MoveAndLink),
       [&](const Path& w) {
         write_file(w / "d/s", "s");
         link(w / "d/s", w / "s");
       },
       "Finished { needs_link: false, stub: false }", F},
      {"moved, link missing", reloc(Mode::MoveAndLink),
       [](const Path& w) { write_file(w / "d/s", "s"); },
       "Finished { needs_link: true, stub: false }", F},
      {"moved, empty source folder left", reloc(Mode::Move),
       [](const Path& w) {
         // An empty folder at the source holds nothing that could be lost, so it counts as a
         // leftover and the move as finished. The next case differs by one file in the source and
         // is only Partial.
         fs::create_directories(w / "s");
         write_file(w / "d/s/f", "f");
       },
       "Finished { needs_link: false, stub: true }", F},
      {"moving across volumes", reloc(Mode::Move),
       [](const Path& w) {
         write_file(w / "s/f", "f");
         write_file(w / "d/s/f", "f");
       },
       "BothSides", P},
      {"copied and held", reloc(Mode::CopyVerify),
       [&](const Path& w) {
         // The source itself is gone and the original lies in the hold. With the copy in place,
         // that is a complete copy_verify.
         write_file(hold(w), "s");
         write_file(w / "d/s", "s");
       },
       "Finished { needs_link: false, stub: false }", F},
      {"copied, held and linked", reloc(Mode::CopyVerifyAndLink),
       [&](const Path& w) {
         write_file(hold(w), "s");
         write_file(w / "d/s", "s");
         link(w / "d/s", w / "s");
       },
       "Finished { needs_link: false, stub: false }", F},
      {"held, copy gone", reloc(Mode::CopyVerify), [&](const Path& w) { write_file(hold(w), "s"); },
       "HeldOnly", P},
      {"copying", reloc(Mode::CopyVerify),
       [](const Path& w) {
         // The empty destination stands for a copy that was cut off. The original has not moved,
         // so nothing depends on that file.
         write_file(w / "s", "s");
         write_file(w / "d/s", "");
       },
       "CopyOnly", P},
      {"copy not begun", reloc(Mode::CopyVerify), [](const Path& w) { write_file(w / "s", "s"); },
       "NotStarted", NS},
      {"case rename half way",
       [](const Path& w) {
         // Neither "Photo" nor "photo" exists in this case; the entry is found under the temporary
         // name derived from the old one.
         return Op{Rename{w / "Photo", "photo"}};
       },
       [](const Path& w) { write_file(w / ".Photo.zelto-case", "p"); }, "CaseTemp", P},
      {"renamed",
       [](const Path& w) {
         return Op{Rename{w / "a", "b"}};
       },
       [](const Path& w) { write_file(w / "b", "b"); },
       "Finished { needs_link: false, stub: false }", F},
      {"held, link missing", replace, [](const Path& w) { write_file(w / "h/s", "s"); },
       "Finished { needs_link: true, stub: false }", F},
      {"holding across volumes", replace,
       [](const Path& w) {
         // The original is still in place beside an unfinished held file, so the held one must not
         // be taken for the original.
         write_file(w / "s", "s");
         write_file(w / "h/s", "");
       },
       "BothSides", P},
      {"replace lost both", replace, [](const Path&) {}, "Unknown", P},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder and journal per case, so that interrupted() sees exactly one open step.
    Bench b;
    const Op op = c.op(b.w);
    c.disk(b.w);
    const auto line = b.begin(op);
    // The state comes from the recorded line and the disk alone; no executor has run in this
    // Bench.
    const OpState state = classify(line);
    EXPECT_EQ(state_name(state), c.state);
    EXPECT_EQ(step_state(state), c.step);
    if (state.kind == OpState::Kind::Unknown) {
      EXPECT_TRUE(state.reason.ends_with(mismatch));
    }
    // The same step reached through the journal must get the same state and carry the line's own
    // number and time.
    const auto listed = b.ex.interrupted().value();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].state, c.step);
    EXPECT_EQ(listed[0].seq, 3u);
    EXPECT_EQ(listed[0].at, line.at);
  }
  // An empty source cannot be made absolute, so the reason is that path error and not a mismatch
  // with the disk.
  EXPECT_EQ(
      classify(JournalLine::make("p", 0, Relocate{Mode::Move, "", "/x"}, Phase::Begin)).reason,
      "cannot make an empty path absolute");
}

TEST(Recovery, NotStartedStepsAreAbortedWithEitherChoice) {
  for (const bool keep : {true, false}) {
    Bench b;
    write_file(b.w / "s", "s");
    // The step had got as far as making its folders when it stopped; they are listed in the
    // opening line, and that is how recovery knows it may remove them.
    fs::create_directories(b.w / "new/deeper");
    b.begin(Relocate{Mode::Move, b.w / "s", b.w / "new/deeper/s"}, 3,
            {b.w / "new", b.w / "new/deeper"});
    const auto report = b.ex.recover(keep).value();
    // Keeping has nothing to keep here, so the step counts as rolled back even when the caller
    // asked to keep.
    EXPECT_EQ(report.kept, 0u);
    EXPECT_EQ(report.rolled_back, 1u);
    EXPECT_TRUE(report.failed.empty());
    EXPECT_FALSE(present(b.w / "new"));
    const auto added = b.added(1);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].phase, Phase::Aborted);
    // The folders were removed, so the closing line must not claim them, or a later reader would
    // take them for the step's own.
    EXPECT_TRUE(added[0].made.empty());
    EXPECT_FALSE(added[0].hold);
    // The "aborted" line closes the step. Without it the step would be offered at every recovery.
    EXPECT_TRUE(b.ex.interrupted().value().empty());
  }
}

TEST(Recovery, KeepsOrRollsBackAsTheUserChose) {
  struct Case {
    const char* name;
    bool keep;
    std::function<Op(const Path&)> op;
    std::function<void(const Path&)> disk;
    Phase phase;
    // Where a partial copy must end up. It is set aside and not deleted, since recovery cannot
    // know that it is worthless.
    const char* parked;  // relative to w, or empty
    std::function<void(const Path&)> then;
  };
  const auto reloc = [](Mode m, const char* dst) {
    return [m, dst](const Path& w) { return Op{Relocate{m, w / "s", w / dst}}; };
  };
  // The choice matters only for a finished step. A half-done one is taken back even with keep set
  // to true, which is why four cases here have keep true and yet expect Aborted.
  const std::vector<Case> cases{
      {"link made on keep", true, reloc(Mode::MoveAndLink, "d/s"),
       [](const Path& w) { write_file(w / "d/s", "s"); }, Phase::Done, "",
       [](const Path& w) { EXPECT_EQ(fs::read_symlink(w / "s"), w / "d/s"); }},
      {"moved back on roll-back", false, reloc(Mode::MoveAndLink, "d/s"),
       [](const Path& w) { write_file(w / "d/s", "s"); }, Phase::Aborted, "",
       [](const Path& w) {
         // The move is reversed as a whole: the file is back at the source and nothing stays at
         // the destination, so nothing is parked.
         EXPECT_EQ(read_file(w / "s"), "s");
         EXPECT_FALSE(present(w / "d/s"));
       }},
      {"missing files brought back, the copy parked", true, reloc(Mode::Move, "d/s"),
       [](const Path& w) {
         // The source has lost two files as if its removal was under way, while the destination is
         // complete. The gaps are filled from the destination before that copy is parked.
         make_tree(w / "d/s");
         make_tree(w / "s");
         fs::remove(w / "s/sub/b.bin");
         fs::remove(w / "s/a.txt");
       },
       Phase::Aborted, "d/.zelto-hold/pln_x-3-partial/s",
       [](const Path& w) {
         // Comparing against the parked copy proves two things at once: the source is whole again
         // and the parking lost nothing.
         EXPECT_EQ(manifest(w / "s"), manifest(w / "d/.zelto-hold/pln_x-3-partial/s"));
         EXPECT_FALSE(present(w / "d/s"));
       }},
      {"a copy under way parked, the original untouched", true, reloc(Mode::CopyVerify, "d/s"),
       [](const Path& w) {
         // "orig" is a cut-off "original". The source is complete, so it is left alone and the
         // short copy goes aside.
         write_file(w / "s", "original");
         write_file(w / "d/s", "orig");
       },
       Phase::Aborted, "d/.zelto-hold/pln_x-3-partial/s",
       [](const Path& w) { EXPECT_EQ(read_file(w / "s"), "original"); }},
      {"a finished copy kept", true, reloc(Mode::CopyVerify, "d/s"),
       [](const Path& w) {
         write_file(w / ".zelto-hold/pln_x-3/s", "s");
         write_file(w / "d/s", "s");
       },
       Phase::Done, "", [](const Path& w) { EXPECT_EQ(read_file(w / "d/s"), "s"); }},
      {"a finished copy rolled back", false, reloc(Mode::CopyVerify, "d/s"),
       [](const Path& w) {
         // The held original goes back to the source's place, and the finished copy is parked like
         // a partial one.
         write_file(w / ".zelto-hold/pln_x-3/s", "s");
         write_file(w / "d/s", "s");
       },
       Phase::Aborted, "d/.zelto-hold/pln_x-3-partial/s",
       [](const Path& w) { EXPECT_EQ(read_file(w / "s"), "s"); }},
      {"a case rename taken back", true,
       [](const Path& w) {
         return Op{Rename{w / "Photo", "photo"}};
       },
       [](const Path& w) { write_file(w / ".Photo.zelto-case", "p"); }, Phase::Aborted, "",
       [](const Path& w) { EXPECT_EQ(read_file(w / "Photo"), "p"); }},
      {"a half-held replacement", true,
       [](const Path& w) {
         return Op{ReplaceWithLink{w / "s", w / "h/s", w / "t"}};
       },
       [](const Path& w) {
         // Here the hold place is the half-written side, so h/s is parked under h/.zelto-hold and
         // the source stays.
         write_file(w / "s", "s");
         write_file(w / "t", "s");
         write_file(w / "h/s", "");
       },
       Phase::Aborted, "h/.zelto-hold/pln_x-3-partial/s",
       [](const Path& w) { EXPECT_EQ(read_file(w / "s"), "s"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    // The scene must be complete before recovery runs; the order against the journal line does not
    // matter, as nothing reads the disk in between.
    c.disk(b.w);
    b.begin(c.op(b.w));
    const auto report = b.ex.recover(c.keep).value();
    EXPECT_TRUE(report.failed.empty()) << (report.failed.empty() ? "" : report.failed[0].error);
    // The expected counts follow from the phase and not from keep, since a half-done step counts
    // as rolled back either way.
    EXPECT_EQ(report.kept, c.phase == Phase::Done ? 1u : 0u);
    EXPECT_EQ(report.rolled_back, c.phase == Phase::Aborted ? 1u : 0u);
    const auto added = b.added(1);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].phase, c.phase);
    // Tests the first character: an empty string means that nothing is expected to be parked.
    if (*c.parked) {
      EXPECT_EQ(added[0].hold, b.w / c.parked);
    } else if (c.phase == Phase::Aborted) {
      // Checked for aborted steps alone, because the "done" line of a copy does carry a hold,
      // which the next test covers.
      EXPECT_FALSE(added[0].hold);
    }
    c.then(b.w);
  }
}

TEST(Recovery, AFinishedCopyKeptRecordsItsHoldAsARunWould) {
  Bench b;
  write_file(b.w / ".zelto-hold/pln_x-3/s", "s");
  write_file(b.w / "d/s", "s");
  // The opening line names "d" as made by the step, so that the undo further down may remove it.
  // No link stands at the source yet, although the mode asks for one.
  b.begin(Relocate{Mode::CopyVerifyAndLink, b.w / "s", b.w / "d/s"}, 3, {b.w / "d"});
  ASSERT_EQ(b.ex.recover(true).value().kept, 1u);
  const auto done = b.added(1).at(0);
  // Opening lines written here carry no hold, so recovery has to work the path out and record it;
  // an undo needs it to find the original.
  EXPECT_EQ(done.hold, b.w / ".zelto-hold/pln_x-3/s");
  EXPECT_EQ(done.made, std::vector<Path>{b.w / "d"});
  // and it undoes like any finished step
  ASSERT_EQ(b.ex.undo_with("pln_x", {}).value(), 1u);
  EXPECT_EQ(read_file(b.w / "s"), "s");
  // The folder goes because "made" was carried over from the opening line and the undo has emptied
  // it.
  EXPECT_FALSE(present(b.w / "d"));
}

TEST(Recovery, WhatCannotBeResolvedStaysOpen) {
  Bench b;
  // Neither "s" nor "d/s" exists, so there is nothing to finish and nothing to bring back.
  b.begin(Relocate{Mode::Move, b.w / "s", b.w / "d/s"});
  // The second round shows that a failure changes nothing: still one journal line, still one open
  // step, and the same error again.
  for (int round = 0; round < 2; ++round) {
    const auto report = b.ex.recover(true).value();
    ASSERT_EQ(report.failed.size(), 1u);
    EXPECT_EQ(report.failed[0].plan_id, "pln_x");
    EXPECT_EQ(report.failed[0].seq, 3u);
    EXPECT_EQ(report.failed[0].error,
              "원본과 대상이 모두 없습니다: 디스크가 작업 기록과 맞지 않습니다");
    EXPECT_EQ(b.journal.lines().value().size(), 1u);
    EXPECT_EQ(b.ex.interrupted().value().size(), 1u);
  }
  // Rolling back fails just like keeping. The record spells out zero counts and names the plan and
  // step beside the error.
  zelto_base::record::Json j = b.ex.recover(false).value();
  EXPECT_EQ(zelto_base::record::compact(j),
            R"({"kept":0,"rolled_back":0,"failed":[{"plan_id":"pln_x","seq":3,"error":")"
            "원본과 대상이 모두 없습니다: 디스크가 작업 기록과 맞지 않습니다\"}]}");

  // A link that is not one stays too, and so does the step.
  Bench l;
  write_file(l.w / "t", "t");
  fs::create_hard_link(l.w / "t", l.w / "s");  // leads to the target, but is the user's file
  write_file(l.w / "h/s", "s");
  l.begin(ReplaceWithLink{l.w / "s", l.w / "h/s", l.w / "t"});
  // Rolling back would have to clear the link's place to return the held file. A hard link passes
  // for the target by identity, so recovery must test that the entry really is a link before
  // removing it.
  const auto report = l.ex.recover(false).value();
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_EQ(report.failed[0].error, "링크가 아닙니다: " + (l.w / "s").native());
  EXPECT_EQ(read_file(l.w / "s"), "t");
}

// A later step may build on what an earlier one left, so reversing has to go backwards. Steps 0
// and 1 are opened in that order, and their closing lines appear as 1, then 0.
TEST(Recovery, TheStepBegunLastIsResolvedFirst) {
  Bench b;
  // Only the new names exist, so both renames are finished and rolling back has real work to do.
  write_file(b.w / "b0", "0");
  write_file(b.w / "b1", "1");
  b.begin(Rename{b.w / "a0", "b0"}, 0);
  b.begin(Rename{b.w / "a1", "b1"}, 1);
  const auto report = b.ex.recover(false).value();
  EXPECT_EQ(report.rolled_back, 2u);
  const auto added = b.added(2);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].seq, 1u);
  EXPECT_EQ(added[1].seq, 0u);
  EXPECT_TRUE(present(b.w / "a0") && present(b.w / "a1"));
}

TEST(Recovery, ParkingGivesUpAfterAHundredPlaces) {
  Bench b;
  write_file(b.w / "s", "s");
  write_file(b.w / "d/s", "");
  // The plain name and the suffixes -2 to -99 take up 99 of the 100 places, which leaves -100 for
  // the first call.
  fs::create_directories(b.w / "d/.zelto-hold/pln_x-3-partial");
  for (int n = 2; n <= 99; ++n) {
    fs::create_directories(b.w / ("d/.zelto-hold/pln_x-3-partial-" + std::to_string(n)));
  }
  EXPECT_EQ(park_partial(b.w / "d/s", "pln_x", 3).value(),
            b.w / "d/.zelto-hold/pln_x-3-partial-100/s");
  // The first call moved the file away, so it is written again; the second call then finds no free
  // place.
  write_file(b.w / "d/s", "");
  EXPECT_EQ(park_partial(b.w / "d/s", "pln_x", 3).error().message, "보관 자리를 고르지 못했습니다");
  // The root has no name of its own to move under a hold folder, so it is refused before any place
  // is tried.
  EXPECT_EQ(park_partial("/", "pln_x", 3).error().message, "옮길 수 없는 경로입니다: /");
  // The same failure seen through recover: with nowhere to park the copy, the step is reported and
  // stays open.
  b.begin(Relocate{Mode::CopyVerify, b.w / "s", b.w / "d/s"});
  const auto report = b.ex.recover(false).value();
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_EQ(report.failed[0].error, "보관 자리를 고르지 못했습니다");
  EXPECT_EQ(b.ex.interrupted().value().size(), 1u);
}

// Plans the caller will not let go (still running) are neither listed nor touched.
TEST(Recovery, LeavesAloneThePlansTheFilterKeeps) {
  Bench b;
  write_file(b.w / "a", "a");
  write_file(b.w / "b", "b");
  // The two plans are in the same state and differ in nothing but their id, so any difference in
  // treatment comes from the filter.
  b.begin(Relocate{Mode::Move, b.w / "a", b.w / "x/a"}, 0, {}, "pln_live");
  b.begin(Relocate{Mode::Move, b.w / "b", b.w / "x/b"}, 0, {}, "pln_dead");
  std::vector<std::string> asked;
  // Returning true hands a plan over to recovery; the recorded ids show whom the filter was asked
  // about, and in which order.
  const Executor::PlanFilter filter = [&](std::string_view id) {
    asked.emplace_back(id);
    return id != "pln_live";
  };
  const auto listed = b.ex.interrupted(filter).value();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].plan_id, "pln_dead");
  EXPECT_EQ(asked, (std::vector<std::string>{"pln_live", "pln_dead"}));
  const auto report = b.ex.recover(true, filter).value();
  EXPECT_EQ(report.rolled_back, 1u);
  // Listed without the filter, the live plan is still open: it was skipped, not closed.
  const auto open = b.ex.interrupted().value();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].plan_id, "pln_live");
}

// An undo cut short at each of its stages: the "undoing" line is found by recovery, keeping
// finishes the reversal (the disk as before the run) and rolling back puts the run's result
// back (and it can be undone again later).
TEST(Recovery, ResolvesAnUndoCutShortEitherWay) {
  const std::string long_name(251, 'n');  // 255 bytes with its extension
  // The state is seen from the undo's side: Finished means the undo is complete, and NotStarted
  // means the run's result still stands untouched.
  struct Case {
    const char* name;
    std::function<Op(const Path&)> op;
    std::function<void(const Path&)> cut;  // the disk as the kill left it
    StepState state;
  };
  // Links are copied as links; following them would fail on the dangling one in the tree and
  // change what the manifest shows.
  const auto copy_tree = [](const Path& from, const Path& to) {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  };
  const std::vector<Case> cases{
      {"link_only unlinked",
       [](const Path& w) {
         // For link_only, removing the link is the entire undo, so this cut leaves a finished one.
         return Relocate{Mode::LinkOnly, w / "s", w / "l/s"};
       },
       [](const Path& w) { fs::remove(w / "l/s"); }, StepState::Finished},
      {"move_and_link before anything",
       [](const Path& w) {
         return Relocate{Mode::MoveAndLink, w / "s", w / "d/s"};
       },
       [](const Path&) {}, StepState::NotStarted},
      {"move_and_link unlinked",
       [](const Path& w) {
         // The link is gone, but the data is still at d/s: more than nothing, less than an undo.
         return Relocate{Mode::MoveAndLink, w / "s", w / "d/s"};
       },
       [](const Path& w) { fs::remove(w / "s"); }, StepState::Partial},
      {"move back whole, the far end half removed",
       [](const Path& w) {
         return Relocate{Mode::Move, w / "s", w / "d/s"};
       },
       [&](const Path& w) {
         // The source is whole again while the far end has lost "sub". Keeping drops the rest of
         // d/s; rolling back has to rebuild d/s from the source.
         copy_tree(w / "d/s", w / "s");
         fs::remove_all(w / "d/s/sub");
       },
       StepState::Partial},
      {"move back with a stale staging copy",
       [](const Path& w) {
         // Only a staging copy exists and d/s is still whole, so the undo counts as not started.
         // The leftover must not block the move back, nor remain in either outcome.
         return Relocate{Mode::Move, w / "s", w / "d/s"};
       },
       [](const Path& w) { write_file(w / ".s.zelto-move/a.txt", "half"); }, StepState::NotStarted},
      {"copy back, the copy half removed",
       [](const Path& w) {
         return Relocate{Mode::CopyVerifyAndLink, w / "s", w / "c/s"};
       },
       [](const Path& w) {
         // Three stages of the undo in order: the link removed, the original renamed out of its
         // hold, and the removal of the copy begun. The hold is "pln_t-0" because the plan has a
         // single step, number 0.
         fs::remove(w / "s");
         fs::rename(w / ".zelto-hold/pln_t-0/s", w / "s");
         fs::remove_all(w / "c/s/sub");
       },
       StepState::Partial},
      {"copy_verify_and_link unlinked",
       [](const Path& w) {
         return Relocate{Mode::CopyVerifyAndLink, w / "s", w / "c/s"};
       },
       [](const Path& w) { fs::remove(w / "s"); }, StepState::Partial},
      {"case-only rename of a long name under its temporary name",
       [&](const Path& w) {
         return Rename{w / (long_name + ".TXT"), long_name + ".txt"};
       },
       [&](const Path& w) {
         // The undo renames from the new spelling, so its temporary comes from the ".txt" name. At
         // 255 bytes that is the hashed form, and case_temp has to be asked for it.
         fs::rename(w / (long_name + ".txt"), ops::case_temp(w / (long_name + ".txt")));
       },
       StepState::Partial},
      {"replace_with_link unlinked",
       [](const Path& w) {
         // The original waits at h/f, and "t" is an independent file that neither direction may
         // disturb.
         return ReplaceWithLink{w / "f", w / "h/f", w / "t"};
       },
       [](const Path& w) { fs::remove(w / "f"); }, StepState::Partial},
  };
  for (const bool keep : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (keep ? " (keep)" : " (roll back)"));
      Bench b;
      // The scene holds the sources for all the cases. What a case does not use still appears in
      // the manifests, so damage to a neighbour would show.
      make_tree(b.w / "s");
      write_file(b.w / "f", "f");
      write_file(b.w / "t", "t");
      write_file(b.w / (long_name + ".TXT"), "long");
      // Two reference states are recorded, before the run and after it. Keeping the undo must lead
      // to the first, rolling it back to the second.
      const auto before = manifest(b.w);
      // The step is really run, so that its "done" line carries the hold and made folders of an
      // actual run and not invented ones.
      ASSERT_TRUE(b.ex.run_with({"pln_t", "", {c.op(b.w)}}, {}));
      const auto ran = manifest(b.w);
      // An undo opens by repeating the finished line with the phase changed, and this copies that.
      // The cut comes after it, because the line is written before the disk is touched.
      JournalLine undoing = b.journal.undoable("pln_t").value().at(0);
      undoing.phase = Phase::Undoing;
      ASSERT_TRUE(b.journal.append(undoing));
      c.cut(b.w);

      const auto listed = b.ex.interrupted().value();
      ASSERT_EQ(listed.size(), 1u);
      EXPECT_TRUE(listed[0].undo);
      EXPECT_EQ(listed[0].state, c.state);
      const auto report = b.ex.recover(keep).value();
      ASSERT_TRUE(report.failed.empty()) << report.failed[0].error;
      // For an undo, keeping means keeping the reversal, so a completed undo is counted under
      // "kept".
      EXPECT_EQ(report.kept, keep ? 1u : 0u);
      EXPECT_EQ(report.rolled_back, keep ? 0u : 1u);
      EXPECT_TRUE(b.ex.interrupted().value().empty());
      const auto last = b.journal.lines().value().back();
      // Rolling back closes with "done", which makes the step the last finished one again and so
      // undoable.
      EXPECT_EQ(last.phase, keep ? Phase::Undone : Phase::Done);
      if (keep) {
        EXPECT_EQ(manifest(b.w), before);
        EXPECT_TRUE(b.journal.undoable("pln_t").value().empty());
      } else {
        EXPECT_EQ(manifest(b.w), ran);
        // A full undo after the rollback proves that the restored result and its journal line
        // still fit together.
        ASSERT_EQ(b.ex.undo_with("pln_t", {}).value(), 1u);
        EXPECT_EQ(manifest(b.w), before);
      }
    }
  }
}

// A recovery cut short leaves its own temporaries; the next one takes them for what they
// are instead of refusing for good.
TEST(Recovery, AStaleTemporaryOfOurOwnDoesNotBlockTheNextRecovery) {
  Bench b;
  make_tree(b.w / "s");
  // A move across volumes stopped while it removed the source: what is left of the source is
  // filled from the copy, where an earlier restore left a half-made temporary.
  fs::create_directories(b.w / "d");
  fs::copy(b.w / "s", b.w / "d/s", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  const auto whole = manifest(b.w / "s");
  // The source lacks a.txt, and the stale temporary stands exactly where the restore wants to
  // write. Its content is cut short, so it must not simply be renamed into place.
  fs::remove(b.w / "s/a.txt");
  write_file(ops::restore_temp(b.w / "s/a.txt"), "al");
  b.begin(Relocate{Mode::Move, b.w / "s", b.w / "d/s"}, 0);
  const auto report = b.ex.recover(false).value();
  ASSERT_TRUE(report.failed.empty()) << report.failed[0].error;
  EXPECT_EQ(report.rolled_back, 1u);
  // The file was made anew from the complete copy, not finished from the leftover.
  EXPECT_EQ(manifest(b.w / "s"), whole);
  EXPECT_FALSE(present(b.w / "d/s"));

  // A case-only rename being rolled back stopped between its two renames: the entry sits
  // under the new name's temporary.
  Bench c;
  write_file(c.w / "Photo.JPG", "p");
  // The journal records the forward rename, from "Photo.JPG" to "photo.jpg", although the disk
  // below was left by its reversal.
  c.begin(Rename{c.w / "Photo.JPG", "photo.jpg"}, 0);
  // A forward rename passes through the old name's temporary, its reversal through the new name's.
  // Recovery has to look under both, or this entry would seem lost.
  fs::rename(c.w / "Photo.JPG", ops::case_temp(c.w / "photo.jpg"));
  EXPECT_EQ(c.ex.interrupted().value().at(0).state, StepState::Partial);
  // Even with keep set to true, a rename caught half way is returned to its old spelling.
  ASSERT_TRUE(c.ex.recover(true).value().failed.empty());
  EXPECT_EQ(read_file(c.w / "Photo.JPG"), "p");
}

}  // namespace
