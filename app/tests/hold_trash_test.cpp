#include "zelto_desktop_lib/hold/emptied.hpp"
#include "zelto_desktop_lib/hold/trash.hpp"
#include "zelto_desktop_lib/plans/run.hpp"

#include <zelto_fsops/journal.hpp>

#include <gtest/gtest.h>
#include <unistd.h>
#include <zelto_testsupport/scoped_env.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace zelto_desktop_lib;
using zelto_base::record::compact;
using zelto_fsops::Mode;
using zelto_fsops::Relocate;
using zelto_fsops::journal::JournalLine;
using zelto_fsops::journal::Phase;
using zelto_platform::trash::MemoryTrash;
using zelto_testsupport::ScopedEnv;

// Creates the missing parent folders first, as opening a stream for writing does not.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// A home with one duplicates batch and the kept originals of two copied files, each of its
// own plan, the trash's bin beside it.
struct Fixture {
  // Members are initialized in the order they are declared, so the root must come first: HOME, the
  // state, the bin and the item paths are derived from it. The canonical form resolves links in
  // the temporary path, so these strings can be compared with resolved ones.
  fs::path root = [] {
    char tmpl[] = "/tmp/zelto-hold-trash-XXXXXX";
    return fs::canonical(::mkdtemp(tmpl));
  }();
  // Set before the state is built, so the state never sees the real home.
  ScopedEnv home{"HOME", (root / "home").native()};
  AppState state{root / "data"};
  MemoryTrash bin{(root / "bin").native()};
  std::string batch = (root / "home/Zelto Holding/duplicates/b1").native();
  // The folder name is plan plus step number and has to match the journal line written below, plan
  // "pln_a" with step 0.
  std::string kept_a = (root / "w/.zelto-hold/pln_a-0").native();
  std::string kept_b = (root / "w/.zelto-hold/pln_b-0").native();

  Fixture() {
    fs::create_directories(root / "bin");
    // The sizes differ on purpose of the sums: 4 bytes for the batch, 2 for the first original and
    // 6 for the second, so a total tells which items were counted.
    write_file(batch + "/home_x/dup.bin", "1234");
    write_file(kept_a + "/a.txt", "aa");
    write_file(kept_b + "/b.txt", "bbbbbb");
    auto journal = zelto_fsops::journal::Journal::in_folder(root / "data/journal").value();
    for (const auto& [plan, kept, name] :
         {std::tuple{"pln_a", kept_a, "a.txt"}, std::tuple{"pln_b", kept_b, "b.txt"}}) {
      const Relocate op{Mode::CopyVerify, root / "w" / name, root / "out" / name};
      write_file(root / "out" / name, "copy");
      // A Done line with a held path is what makes the folder a listed item and links it to its
      // plan. The batch gets no such line and so belongs to no plan.
      EXPECT_TRUE(journal.append(JournalLine::make(plan, 0, op, Phase::Done, kept + "/" + name)));
    }
  }
  ~Fixture() { fs::remove_all(root); }
  // Gives the raw text, or an empty string if the file is missing.
  std::string emptied() const {
    std::ifstream in(root / "data/emptied.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

std::string json(const hold::Trashed& t) {
  zelto_base::record::Json j = t;
  return compact(j);
}

TEST(HoldTrash, AnUnknownPathMovesNothing) {
  Fixture f;
  // The first path is a valid item, the second a folder inside it. The batch staying in place
  // shows that the paths are checked before the first move.
  auto r = hold::trash(f.state, f.bin, {f.batch, f.batch + "/home_x"});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_json().dump(),
            "{\"code\":\"hold-unknown\",\"detail\":\"" + f.batch + "/home_x\"}");
  EXPECT_TRUE(f.bin.sent().empty());
  EXPECT_FALSE(fs::exists(f.root / "data/emptied.json"));
}

TEST(HoldTrash, NothingAskedNothingTouched) {
  Fixture f;
  EXPECT_EQ(json(hold::trash(f.state, f.bin, {}).value()),
            "{\"done\":0,\"bytes\":0,\"stopped\":false,\"failed\":[]}");
  EXPECT_FALSE(fs::exists(f.root / "data/emptied.json"));
}

TEST(HoldTrash, OneFailureDoesNotStopTheOthers) {
  Fixture f;
  f.bin.fail_on(f.kept_a, "no trash here");
  // The trailing slash still matches the batch, and the Trash receives the path without it.
  auto r = hold::trash(f.state, f.bin, {f.batch + "/", f.kept_a, f.kept_b});
  ASSERT_TRUE(r) << r.error().detail;
  // 4 + 6 = 10 bytes; the 2 bytes of the failed item are left out.
  EXPECT_EQ(json(*r), "{\"done\":2,\"bytes\":10,\"stopped\":false,\"failed\":[\"" + f.kept_a +
                          ": Error during a `trash` operation: no trash here\"]}");
  EXPECT_EQ(f.bin.sent(), (std::vector<std::string>{f.batch, f.kept_b}));
  EXPECT_TRUE(fs::exists(f.kept_a + "/a.txt"));
  // Only the plan whose item went is recorded; the failed item's plan stays undoable.
  EXPECT_EQ(f.emptied(), "[\"pln_b\"]");
  EXPECT_EQ(hold::load_emptied(f.root / "data"), (std::set<std::string>{"pln_b"}));
  // The pending store must not outlast a finished call.
  EXPECT_FALSE(fs::exists(f.root / "data" / hold::kPendingStore));
  auto undo = undo_now(f.state, "pln_b");
  ASSERT_FALSE(undo);
  EXPECT_EQ(undo.error().code, "hold-emptied");
  auto undo_a = undo_now(f.state, "pln_a");
  // Undoing "pln_a" may fail for some other reason here; what counts is that it is not refused as
  // emptied.
  EXPECT_TRUE(undo_a || undo_a.error().code != "hold-emptied");
}

// While a plan is being run or undone, its items stay out of the Trash.
TEST(HoldTrash, AnItemOfABusyPlanStays) {
  Fixture f;
  // An optional, so that the claim can be released in the middle of the test.
  std::optional<plans::PlanClaim> running;
  running.emplace(f.state.running_plans.claim("pln_a").value());
  auto r = hold::trash(f.state, f.bin, {f.kept_a, f.kept_b});
  ASSERT_TRUE(r);
  // The busy plan is reported as a failure of its own item, and the 6 bytes of the other original
  // still go.
  EXPECT_EQ(json(*r), "{\"done\":1,\"bytes\":6,\"stopped\":false,\"failed\":[\"" + f.kept_a +
                          ": 이미 진행 중인 계획입니다: pln_a\"]}");
  EXPECT_TRUE(fs::exists(f.kept_a + "/a.txt"));
  EXPECT_EQ(f.emptied(), "[\"pln_b\"]");
  running.reset();
  EXPECT_FALSE(f.state.running_plans.holds("pln_b"));  // released with the call
}

TEST(HoldTrash, TwiceTheSamePathAndAnInterruption) {
  Fixture f;
  // Both copies pass the check at the start, since the batch exists then. The second fails when
  // its turn comes, because the folder has already gone.
  auto twice = hold::trash(f.state, f.bin, {f.batch, f.batch});
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->done, 1u);
  ASSERT_EQ(twice->failed.size(), 1u);
  EXPECT_TRUE(twice->failed[0].starts_with(f.batch + ": ")) << twice->failed[0];
  // An interrupted Trash ends the run: what came before stays sent, the rest untried.
  f.bin.interrupt_on(f.kept_a);
  auto stopped = hold::trash(f.state, f.bin, {f.kept_b, f.kept_a, f.kept_b});
  ASSERT_TRUE(stopped);
  // The interrupted item is not listed as failed, and neither is the repeated path after it, which
  // was never tried. The 6 bytes are those of the first path.
  EXPECT_EQ(json(*stopped), "{\"done\":1,\"bytes\":6,\"stopped\":true,\"failed\":[]}");
  // One item from the call before and one from this call.
  EXPECT_EQ(f.bin.sent().size(), 2u);
}

}  // namespace
