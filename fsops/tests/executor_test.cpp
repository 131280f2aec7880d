/*
 * Drives Executor against real files in temporary folders and compares its progress reports,
 * journal lines, error texts and the resulting disk state. A test fills the work folder of a
 * Bench, wraps operations in a plan, runs it with run_with and reverses it with undo_with or
 * undo_ops, which are given only the plan id. The journal carries the state between the two
 * halves: a step that finished there is what an undo can pick up. Tests of failures change the
 * disk from the progress callback, between the check and a step, or between the run and the undo.
 */
#include "zelto_fsops/executor.hpp"

#include "temp_dir.hpp"
#include "trees.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

namespace {

using namespace zelto_fsops;
using zelto_fsops::testing::make_tree;
using zelto_fsops::testing::manifest;
using zelto_fsops::testing::OtherVolume;
using zelto_fsops::testing::present;
using zelto_fsops::testing::read_file;
using zelto_fsops::testing::TempDir;
using zelto_fsops::testing::write_file;
namespace fs = std::filesystem;
using journal::JournalLine;
using journal::Phase;

// "seq phase" for every journal line, in file order.
std::vector<std::string> phases(const journal::Journal& j) {
  std::vector<std::string> out;
  const auto lines = j.lines().value();
  for (const auto& l : lines) {
    // One entry reads like "1 begin", so a run that stopped early shows as a begin without its
    // done.
    out.push_back(std::to_string(l.seq) + " " + std::string(journal::phase_name(l.phase)));
  }
  return out;
}

// A work folder, and beside it (never inside) the journal.
struct Bench {
  // Members are initialised in this order: w and the journal path are built from t, and ex is
  // built from journal. Moving t or journal further down would use them before they exist.
  TempDir t;
  Path w = t / "w";
  journal::Journal journal{t / "journal.jsonl"};
  Executor ex{journal};
  std::vector<Progress> reports;
  std::function<void(const Progress&)> on_report;
  // The report is stored before the hook runs, so it is kept whatever the hook then does to the
  // disk. The lambda captures this, so a copied or moved Bench would still record into the old
  // object.
  ProgressFn record = [this](const Progress& p) {
    reports.push_back(p);
    if (on_report) on_report(p);
  };

  // Only the work folder is created. The journal file must not be, since some tests check that it
  // is still absent after a run that had nothing to write.
  Bench() { fs::create_directories(w); }
  // The default id turns up again in the undo calls and in holding folder names such as
  // .zelto-hold/pln_t-3, so changing it breaks those expectations.
  Plan plan(std::vector<Op> ops, std::string id = "pln_t") const {
    return {std::move(id), "", std::move(ops)};
  }
};

// Gives texts such as "run 1/8 /path". The check report has an empty path, so its text ends in a
// blank: "check 0/8 ".
std::string describe(const Progress& p) {
  const char* kind = p.kind == Progress::Kind::Check ? "check"
                     : p.kind == Progress::Kind::Run ? "run"
                                                     : "undo";
  return std::string(kind) + " " + std::to_string(p.index) + "/" + std::to_string(p.total) + " " +
         p.path.native();
}

TEST(FsError, TextsAreExact) {
  check::Issue odd{2, check::IssueKind::SourceMissing, "/a\"b\n\\c\xff", {"Word", "Ex\"cel"}};
  check::Issue plain{0, check::IssueKind::InUse, "/x", {}};
  struct Case {
    FsError error;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {{FsError::Blocked{{odd, plain}}},
            "실행 전 점검에서 막혔습니다: [Issue { op_index: 2, kind: SourceMissing, path: "
            "\"/a\\\"b\\n\\\\c\\xFF\", apps: [\"Word\", \"Ex\\\"cel\"] }, Issue { op_index: 0, "
            "kind: InUse, path: \"/x\", apps: [] }]"},
           {{FsError::OpFailed{3, Error::system(ENOENT)}},
            "작업 3 실행 중 오류: No such file or directory (os error 2)"},
           {{FsError::OpFailed{0, Error::exists("이미 있습니다: /d")}},
            "작업 0 실행 중 오류: 이미 있습니다: /d"},
           {{FsError::CopyDiffers{"/v/copy"}}, "복사본이 원본과 다릅니다: /v/copy"},
           {{FsError::NothingToUndo{"pln_1"}}, "되돌릴 작업이 없습니다: pln_1"},
           {{FsError::Journal{Error::system(EACCES)}},
            "저널 오류: Permission denied (os error 13)"},
       }) {
    EXPECT_EQ(c.error.text(), c.text);
  }
  EXPECT_EQ(issue_text({1, check::IssueKind::LinkToNetwork, "/é\t\x01", {}}),
            "Issue { op_index: 1, kind: LinkToNetwork, path: \"/é\\t\\u{1}\", apps: [] }");
}

// Every operation kind and relocation mode, run and undone: the reports, the journal, the
// disk in between and the disk afterwards, exactly as it was.
void run_and_undo_every_kind(Bench& b, const Path& far) {
  const Path s = b.w / "src";
  make_tree(s / "album");
  write_file(s / "film.mkv", "film");
  write_file(s / "doc.pdf", "doc");
  make_tree(s / "photos");
  make_tree(s / "game");
  write_file(s / "Report.TXT", "report");
  write_file(s / "notes.txt", "notes");
  write_file(s / "dup.bin", "same");
  write_file(s / "orig.bin", "same");
  // The destination has to exist before the manifests are taken. On one volume it lies inside the
  // work folder, and as the run did not make it, the undo leaves it there; a manifest taken
  // earlier would not match.
  fs::create_directories(far);
  const auto before = manifest(b.w);
  const auto far_before = manifest(far);

  const Plan plan = b.plan({
      Relocate{Mode::Move, s / "album", far / "music/album"},
      Relocate{Mode::MoveAndLink, s / "film.mkv", far / "films/film.mkv"},
      Relocate{Mode::LinkOnly, s / "doc.pdf", b.w / "links/doc.pdf"},
      Relocate{Mode::CopyVerify, s / "photos", far / "copies/photos"},
      Relocate{Mode::CopyVerifyAndLink, s / "game", far / "games/game"},
      Rename{s / "Report.TXT", "report.txt"},
      Rename{s / "notes.txt", "notes-2024.txt"},
      ReplaceWithLink{s / "dup.bin", far / "held/dup.bin", s / "orig.bin"},
  });
  // A failed ASSERT leaves only this helper, not the test that called it; nothing may be added
  // after the call that relies on its success.
  ASSERT_EQ(b.ex.run_with(plan, b.record).value(), 8u);

  // The check is reported once for the whole plan, before the first step, with the total already
  // known.
  std::vector<std::string> want{"check 0/8 "};
  for (std::size_t i = 0; i < plan.ops.size(); ++i) {
    want.push_back("run " + std::to_string(i) + "/8 " + source(plan.ops[i]).native());
  }
  std::vector<std::string> got;
  for (const auto& p : b.reports) got.push_back(describe(p));
  EXPECT_EQ(got, want);

  const auto lines = b.journal.lines().value();
  // Eight steps with a begin and a done line each.
  ASSERT_EQ(lines.size(), 16u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(lines[2 * i].phase, Phase::Begin);
    EXPECT_EQ(lines[2 * i + 1].phase, Phase::Done);
    // The folders a step creates are already listed in its begin line, so they are on record even
    // if the step never reaches done. The hold path is the opposite: no begin line has one.
    EXPECT_EQ(lines[2 * i].made, lines[2 * i + 1].made) << i;
    EXPECT_FALSE(lines[2 * i].hold) << i;
  }
  EXPECT_EQ(lines[7].hold, s / ".zelto-hold/pln_t-3/photos");
  EXPECT_EQ(lines[7].made,
            (std::vector<Path>{far / "copies", s / ".zelto-hold", s / ".zelto-hold/pln_t-3"}));
  EXPECT_EQ(lines[9].made, (std::vector<Path>{far / "games", s / ".zelto-hold/pln_t-4"}));
  EXPECT_EQ(lines[1].made, (std::vector<Path>{far / "music"}));
  EXPECT_FALSE(lines[11].hold);  // a rename holds nothing

  EXPECT_FALSE(present(s / "album"));
  // The moved album has no original left to compare with, so the held photos stand in for it; both
  // were built by make_tree.
  EXPECT_EQ(manifest(far / "music/album"), manifest(s / ".zelto-hold/pln_t-3/photos"));
  EXPECT_EQ(fs::read_symlink(s / "film.mkv"), far / "films/film.mkv");
  EXPECT_EQ(fs::read_symlink(b.w / "links/doc.pdf"), s / "doc.pdf");
  // A verified copy does not delete its original but parks it in the holding folder, which is
  // where the undo gets it back from.
  EXPECT_EQ(manifest(far / "copies/photos"), manifest(s / ".zelto-hold/pln_t-3/photos"));
  EXPECT_EQ(fs::read_symlink(s / "game"), far / "games/game");
  EXPECT_EQ(read_file(s / ".zelto-hold/pln_t-4/game/a.txt"), "alpha");
  EXPECT_EQ(read_file(s / "report.txt"), "report");
  EXPECT_EQ(read_file(s / "notes-2024.txt"), "notes");
  // The duplicate's name now leads to the original, while its own bytes wait under the hold path
  // that the operation named.
  EXPECT_EQ(fs::read_symlink(s / "dup.bin"), s / "orig.bin");
  EXPECT_EQ(read_file(far / "held/dup.bin"), "same");

  b.reports.clear();
  ASSERT_EQ(b.ex.undo_with("pln_t", b.record).value(), 8u);
  got.clear();
  for (const auto& p : b.reports) got.push_back(describe(p));
  want.clear();
  for (std::size_t i = 0; i < 8; ++i) {
    // Steps are reversed newest first, since later ones may build on earlier ones. The index
    // counts reversals, not steps: report 0 names the source of step 7, report 7 that of step 0.
    want.push_back("undo " + std::to_string(i) + "/8 " + source(plan.ops[7 - i]).native());
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(manifest(b.w), before);
  EXPECT_EQ(manifest(far), far_before);

  // Each reversal is announced by an "undoing" line and ended by an "undone" one, both its
  // "done" line but for the phase, time included.
  const auto after = b.journal.lines().value();
  // The 16 lines of the run stay as they were and the undo appends 16 more; nothing is rewritten.
  ASSERT_EQ(after.size(), 32u);
  for (std::size_t k = 0; k < 8; ++k) {
    const JournalLine& done = after[2 * (7 - k) + 1];
    for (const auto& [line, phase] : {std::pair{after[16 + 2 * k], Phase::Undoing},
                                      std::pair{after[17 + 2 * k], Phase::Undone}}) {
      EXPECT_EQ(line.phase, phase);
      // With the phase set back to done, the encoded texts must be equal, which compares the
      // remaining fields at once.
      JournalLine same = line;
      same.phase = Phase::Done;
      EXPECT_EQ(journal::encode(same).value(), journal::encode(done).value());
    }
  }
  // A second undo is an error and not a success with a count of 0, because no step is left in the
  // done state.
  auto again = b.ex.undo_with("pln_t", b.record);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), "되돌릴 작업이 없습니다: pln_t");
}

TEST(Run, EveryKindOnOneVolumeRunsAndUndoes) {
  Bench b;
  run_and_undo_every_kind(b, b.w / "dst");
}

TEST(Run, EveryKindAcrossVolumesRunsAndUndoes) {
  // The second volume is declared after the bench and so is torn down first, while the temporary
  // folder it was given still exists.
  Bench b;
  OtherVolume other(b.t);
  if (other.path().empty()) GTEST_SKIP() << "no second file system can be mounted here";
  run_and_undo_every_kind(b, other.path() / "dst");
}

TEST(Run, AnEmptyPlanReportsTheCheckAndJournalsNothing) {
  Bench b;
  // An empty plan succeeds with 0 steps. The check is still reported, and with no step to record
  // the journal file is never created.
  EXPECT_EQ(b.ex.run_with(b.plan({}), b.record).value(), 0u);
  ASSERT_EQ(b.reports.size(), 1u);
  EXPECT_EQ(describe(b.reports[0]), "check 0/0 ");
  EXPECT_FALSE(present(b.journal.file()));
}

TEST(Run, RefusalsTouchNothing) {
  Bench b;
  write_file(b.w / "a", "a");
  write_file(b.w / "b", "b");
  const auto before = manifest(b.w);
  // The first two steps could run; only the third has no source. The whole plan must be refused,
  // so the check has to look at each step before the first one starts.
  const std::vector<Op> ops{Relocate{Mode::Move, b.w / "a", b.w / "x/a"},
                            Relocate{Mode::Move, b.w / "b", b.w / "x/b"},
                            Relocate{Mode::Move, b.w / "gone", b.w / "x/gone"}};
  auto blocked = b.ex.run_with(b.plan(ops), b.record);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().text(),
            "실행 전 점검에서 막혔습니다: [Issue { op_index: 2, kind: SourceMissing, path: \"" +
                (b.w / "gone").native() + "\", apps: [] }]");
  EXPECT_EQ(b.reports.size(), 1u);  // the check, no step

  // An id that could climb out of a holding folder never reaches the journal.
  auto bad = b.ex.run_with(b.plan({ops[0]}, "../x"), b.record);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), "저널 오류: 계획 식별자가 올바르지 않습니다: ../x");
  // One comparison covers both refusals: neither the blocked plan nor the one with the bad id may
  // have moved a file.
  EXPECT_EQ(manifest(b.w), before);
  EXPECT_FALSE(present(b.journal.file()));
}

// Steps that fail at run time, after the check passed: the world changes as the step is
// reported, just before it begins.
TEST(Run, AFailingStepStopsTheRunAndStaysBegun) {
  // The callbacks take the work folder as an argument because each case gets a Bench of its own,
  // whose path is not known when the table is built.
  struct Case {
    const char* name;
    std::function<Op(const Path&)> op;
    std::function<void(const Path&)> sabotage;
    std::string text;  // the error text after "작업 1 실행 중 오류: ", with W for the folder
    std::function<void(const Path&)> then;
  };
  const std::vector<Case> cases{
      {"destination appeared",
       [](const Path& w) {
         return Relocate{Mode::Move, w / "b", w / "x/b"};
       },
       [](const Path& w) { write_file(w / "x/b", "other"); }, "이미 있습니다: W/x/b",
       [](const Path& w) {
         EXPECT_EQ(read_file(w / "b"), "b");
         EXPECT_EQ(read_file(w / "x/b"), "other");
       }},
      {"link source vanished",
       [](const Path& w) {
         return Relocate{Mode::LinkOnly, w / "b", w / "links/deep/b"};
       },
       [](const Path& w) { fs::remove(w / "b"); }, "No such file or directory (os error 2): W/b",
       [](const Path& w) {
         EXPECT_TRUE(fs::is_directory(w / "links/deep"));  // its folders stay
         EXPECT_FALSE(present(w / "links/deep/b"));
       }},
      {"link target vanished",
       [](const Path& w) {
         return ReplaceWithLink{w / "b", w / "hold/b", w / "t"};
       },
       [](const Path& w) { fs::remove(w / "t"); }, "No such file or directory (os error 2): W/t",
       [](const Path& w) {
         // By the time the missing target is noticed the original may already sit in the hold, so
         // the failing step has to put it back.
         EXPECT_EQ(read_file(w / "b"), "b");  // moved back from the hold
         EXPECT_FALSE(present(w / "hold/b"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    write_file(b.w / "a", "a");
    write_file(b.w / "b", "b");
    write_file(b.w / "t", "t");
    b.on_report = [&](const Progress& p) {
      // Step 1 is reported when the check has passed and step 0 is complete, so the change hits
      // exactly one step. Changing the disk any earlier would make the check refuse the plan
      // instead.
      if (p.kind == Progress::Kind::Run && p.index == 1) c.sabotage(b.w);
    };
    auto r =
        b.ex.run_with(b.plan({Relocate{Mode::Move, b.w / "a", b.w / "x/a"}, c.op(b.w)}), b.record);
    ASSERT_FALSE(r);
    std::string text = c.text;
    // Only the first W is replaced, so an expected text may name the folder once and must hold no
    // other capital W before it.
    if (auto at = text.find('W'); at != std::string::npos) text.replace(at, 1, b.w.native());
    EXPECT_EQ(r.error().text(), "작업 1 실행 중 오류: " + text);
    // The failed step gets no closing line: its lone begin is what marks it as unfinished.
    EXPECT_EQ(phases(b.journal), (std::vector<std::string>{"0 begin", "0 done", "1 begin"}));
    EXPECT_EQ(read_file(b.w / "x/a"), "a");  // the finished step stays done
    c.then(b.w);
  }
}

TEST(Undo, ChosenStepsOnly) {
  Bench b;
  std::vector<Op> ops;
  for (int i = 0; i < 4; ++i) {
    write_file(b.w / ("f" + std::to_string(i)), "x");
    ops.push_back(Rename{b.w / ("f" + std::to_string(i)), "g" + std::to_string(i)});
  }
  ASSERT_TRUE(b.ex.run_with(b.plan(ops), {}));
  // Number 5 matches no step and is passed over as long as another number matches, so the count is
  // 1.
  EXPECT_EQ(b.ex.undo_ops("pln_t", {1, 5}).value(), 1u);
  EXPECT_TRUE(present(b.w / "f1"));
  EXPECT_TRUE(present(b.w / "g0") && present(b.w / "g2") && present(b.w / "g3"));
  // With nothing but unknown numbers, or a step that is already undone, there is nothing to do,
  // and that is an error.
  EXPECT_EQ(b.ex.undo_ops("pln_t", {5}).error().text(), "되돌릴 작업이 없습니다: pln_t");
  EXPECT_EQ(b.ex.undo_ops("pln_t", {1}).error().text(), "되돌릴 작업이 없습니다: pln_t");
  EXPECT_EQ(b.ex.undo_with("pln_t", {}).value(), 3u);  // the rest stayed undoable
}

TEST(Undo, AFailingReversalStopsAndLeavesOlderStepsDone) {
  Bench b;
  std::vector<Op> ops;
  for (int i = 0; i < 3; ++i) {
    write_file(b.w / ("f" + std::to_string(i)), "x");
    ops.push_back(Rename{b.w / ("f" + std::to_string(i)), "g" + std::to_string(i)});
  }
  ASSERT_TRUE(b.ex.run_with(b.plan(ops), {}));
  // The undo goes 2, 1, 0. Step 2 is reversed, step 1 finds f1 taken and stops the undo, and step
  // 0 is never tried, which leaves steps 0 and 1 open below.
  write_file(b.w / "f1", "new");  // step 1 cannot give its old name back
  auto r = b.ex.undo_with("pln_t", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "작업 1 실행 중 오류: 이미 있습니다: " + (b.w / "f1").native());
  const auto open = b.journal.undoable("pln_t").value();
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].seq, 0u);
  EXPECT_EQ(open[1].seq, 1u);
  EXPECT_EQ(read_file(b.w / "f1"), "new");
}

TEST(Undo, MadeFoldersGoOnlyWhenEmpty) {
  Bench b;
  write_file(b.w / "a", "a");
  // The move creates both new and new/deep. The file added next keeps new from being empty, so the
  // undo may remove deep but not its parent.
  ASSERT_TRUE(b.ex.run_with(b.plan({Relocate{Mode::Move, b.w / "a", b.w / "new/deep/a"}}), {}));
  write_file(b.w / "new/other", "o");
  ASSERT_TRUE(b.ex.undo_with("pln_t", {}));
  EXPECT_FALSE(present(b.w / "new/deep"));
  EXPECT_EQ(read_file(b.w / "new/other"), "o");
}

// A copy edited through its link after the run is the user's work: the undo puts the
// original back and keeps the edited copy where it is.
TEST(Undo, KeepsACopyThatChangedAfterTheRun) {
  for (const Mode mode : {Mode::CopyVerifyAndLink, Mode::CopyVerify}) {
    Bench b;
    make_tree(b.w / "game");
    const auto original = manifest(b.w / "game");
    ASSERT_TRUE(b.ex.run_with(b.plan({Relocate{mode, b.w / "game", b.w / "far/game"}}), {}));
    // With a link in place, writing to game/a.txt goes through it into the copy. Without one the
    // old path is gone, so the copy is edited directly.
    const Path edit = mode == Mode::CopyVerifyAndLink ? b.w / "game/a.txt" : b.w / "far/game/a.txt";
    write_file(edit, "saved game");
    // Keeping the edited copy does not count as a failure: the step is undone and leaves the
    // journal's undoable list.
    ASSERT_EQ(b.ex.undo_with("pln_t", {}).value(), 1u);
    EXPECT_EQ(manifest(b.w / "game"), original);
    EXPECT_EQ(read_file(b.w / "far/game/a.txt"), "saved game");
    EXPECT_FALSE(present(b.w / ".zelto-hold"));
    EXPECT_TRUE(b.journal.undoable("pln_t").value().empty());
  }
  // A copy the user deleted meanwhile leaves nothing to remove.
  Bench b;
  write_file(b.w / "f", "f");
  ASSERT_TRUE(b.ex.run_with(b.plan({Relocate{Mode::CopyVerify, b.w / "f", b.w / "far/f"}}), {}));
  fs::remove(b.w / "far/f");
  ASSERT_EQ(b.ex.undo_with("pln_t", {}).value(), 1u);
  EXPECT_EQ(read_file(b.w / "f"), "f");
}

// Whatever the user put where a step made a link is never unlinked, and a reversal whose
// held original is gone fails before it touches anything.
TEST(Undo, RefusesBeforeTouchingWhatIsNotTheRunsOwn) {
  struct Case {
    const char* name;
    std::function<Op(const Path&)> op;
    std::function<void(const Path&)> meddle;
    std::string error;  // after "작업 0 실행 중 오류: ", W for the folder
  };
  // The first four cases replace or redirect the link that the step made; the last two remove the
  // held original. In each the undo must notice before its first change.
  const std::vector<Case> cases{
      {"file where a link_only link was",
       [](const Path& w) {
         return Relocate{Mode::LinkOnly, w / "f", w / "l/f"};
       },
       [](const Path& w) {
         fs::remove(w / "l/f");
         write_file(w / "l/f", "mine");
       },
       "링크가 아닙니다: W/l/f"},
      {"folder where move_and_link's link was",
       [](const Path& w) {
         return Relocate{Mode::MoveAndLink, w / "f", w / "m/f"};
       },
       [](const Path& w) {
         fs::remove(w / "f");
         write_file(w / "f/mine", "mine");
       },
       "링크가 아닙니다: W/f"},
      {"file where replace_with_link's link was",
       [](const Path& w) {
         return ReplaceWithLink{w / "f", w / "h/f", w / "t"};
       },
       [](const Path& w) {
         fs::remove(w / "f");
         write_file(w / "f", "mine");
       },
       "링크가 아닙니다: W/f"},
      {"link_only link pointed elsewhere by the user",
       [](const Path& w) {
         return Relocate{Mode::LinkOnly, w / "f", w / "l/f"};
       },
       [](const Path& w) {
         fs::remove(w / "l/f");
         // This is still a symbolic link, so checking the file type is not enough: the undo must
         // also compare where it points.
         fs::create_symlink(w / "t", w / "l/f");
       },
       "링크가 다른 곳을 가리킵니다: W/l/f"},
      {"held original emptied",
       [](const Path& w) {
         // The link and the copy are intact here. If the undo removed them before looking for the
         // held original, the user would be left with neither.
         return Relocate{Mode::CopyVerifyAndLink, w / "f", w / "c/f"};
       },
       [](const Path& w) { fs::remove_all(w / ".zelto-hold"); },
       "No such file or directory (os error 2): W/.zelto-hold/pln_t-0/f"},
      {"replace hold emptied",
       [](const Path& w) {
         return ReplaceWithLink{w / "f", w / "h/f", w / "t"};
       },
       [](const Path& w) { fs::remove_all(w / "h"); },
       "No such file or directory (os error 2): W/h/f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    write_file(b.w / "f", "f");
    write_file(b.w / "t", "t");
    ASSERT_TRUE(b.ex.run_with(b.plan({c.op(b.w)}), {}));
    c.meddle(b.w);
    // Taken after the meddling, so the comparison below shows only what the undo itself changed.
    const auto before = manifest(b.w);
    auto r = b.ex.undo_ops("pln_t", {0});
    ASSERT_FALSE(r);
    std::string text = c.error;
    if (auto at = text.find('W'); at != std::string::npos) text.replace(at, 1, b.w.native());
    EXPECT_EQ(r.error().text(), "작업 0 실행 중 오류: " + text);
    EXPECT_EQ(manifest(b.w), before);
    EXPECT_EQ(b.journal.undoable("pln_t").value().size(), 1u);  // still done, can be tried again
  }
}

}  // namespace
