// The link library's dead links and its guard against linking a folder twice, and the
// reading of the judging model's yes-or-no answers, over real folders and links.
#include "zelto_desktop_lib/presets/answer.hpp"
#include "zelto_desktop_lib/presets/ops.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zelto_desktop_lib {
namespace {

namespace fs = std::filesystem;
using zelto_ai::presets::FolderFact;
using zelto_ai::presets::ScanFacts;
using zelto_fsops::Mode;
using zelto_fsops::Relocate;

// Sets up a scanned disk and a library with a Games folder, both inside one temporary folder.
// ops() works from the members and the folders as they stand at the call, so a test may change
// either and call it again.
class LinkLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelto-library-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    // Taken only after mkdtemp has put the final name into the array.
    dir_ = tmpl;
    library_ = dir_ / "Library";
    fs::create_directories(library_ / "Games");
    // No lower limit, so that folders of a few bytes can be candidates.
    vars_.min_bytes = 0;
    vars_.library = library_;
    vars_.purpose_names = {{"game", "Games"}, {"music", "Music"}};
    facts_.root = dir_ / "disk";
    facts_.drives = {{"/", 100, 50, true}};
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A real folder on the scanned disk, listed under `purpose`.
  fs::path folder(const std::string& name, std::uint64_t bytes,
                  const std::string& purpose = "game") {
    const fs::path p = facts_.root / name;
    fs::create_directories(p);
    // Both halves are needed: the listed fact makes the folder a candidate, and the real folder
    // gives links something to resolve to.
    facts_.folders.push_back(FolderFact{p, purpose, 400, bytes, Mode::Move});
    return p;
  }

  // The fixed 1234 becomes the name of the shelf for dead links, so the tests know the
  // destinations in advance.
  PresetOps ops() {
    return preset_ops(*zelto_ai::presets::find("link-library"), facts_, vars_, 1234);
  }

  fs::path dir_;
  fs::path library_;
  zelto_ai::Vars vars_;
  ScanFacts facts_;
};

// Also checks the kind of each operation: std::get throws for anything but a Relocate.
std::vector<std::pair<fs::path, fs::path>> moves(const std::vector<zelto_fsops::Op>& ops) {
  std::vector<std::pair<fs::path, fs::path>> out;
  for (const auto& op : ops) {
    const auto& r = std::get<Relocate>(op);
    EXPECT_EQ(r.mode, Mode::Move);
    out.emplace_back(r.src, r.dst);
  }
  return out;
}

TEST_F(LinkLibrary, DeadLinksGoToTheStampedShelfSortedBySource) {
  fs::create_directories(library_ / "Music");
  // The targets are never created, which makes the links dead. They are made in the order B, A, Z
  // but expected by source path: Games/B, Games/Z, Music/A.
  fs::create_symlink(dir_ / "gone-b", library_ / "Games" / "B");
  fs::create_symlink(dir_ / "gone-a", library_ / "Music" / "A");
  fs::create_symlink(dir_ / "gone-z", library_ / "Games" / "Z");
  const fs::path alive = folder("Alive", 1);
  fs::create_symlink(alive, library_ / "Games" / "Alive");
  // Passed over: the shelf itself, a link at the library's top, a folder reached by a link.
  fs::create_directories(library_ / std::string(kDeadLinks) / "1" / "Games");
  fs::create_symlink(dir_ / "gone-x", library_ / std::string(kDeadLinks) / "1" / "Games" / "X");
  fs::create_symlink(dir_ / "gone-top", library_ / "Top");
  fs::create_directories(dir_ / "elsewhere");
  fs::create_symlink(dir_ / "nowhere", dir_ / "elsewhere" / "Dead");
  // Following this link would find Dead, which lies outside the library.
  fs::create_symlink(dir_ / "elsewhere", library_ / "Linked");

  // A dead link keeps its place below the library, so Games/B goes to 1234/Games/B and links of
  // the same name from different folders do not collide.
  const fs::path shelf = library_ / std::string(kDeadLinks) / "1234";
  const auto found = ops();
  EXPECT_EQ(moves(found.further), (std::vector<std::pair<fs::path, fs::path>>{
                                      {library_ / "Games" / "B", shelf / "Games" / "B"},
                                      {library_ / "Games" / "Z", shelf / "Games" / "Z"},
                                      {library_ / "Music" / "A", shelf / "Music" / "A"},
                                  }));
  // Alive is linked already, under its own name: not proposed again.
  EXPECT_TRUE(found.candidates.empty());
}

TEST_F(LinkLibrary, LinksOnceUnderAFreeName) {
  const fs::path kept = folder("Kept", 30);
  fs::create_symlink(kept, library_ / "Games" / "Another name");  // linked under any name
  folder("Games", 20);
  // The plain file takes the name Games/Games, so the link has to go to "Games (2)"; once that is
  // taken too, further down, it becomes "Games (3)".
  std::ofstream(library_ / "Games" / "Games") << "a file, not a link";
  const fs::path full = folder("Full", 10);
  // Takes "Full" and "Full (2)" up to "Full (200)". The search for a free name gives up within
  // these, and the folder is dropped from the candidates.
  for (int n = 1; n <= 200; ++n) {
    const std::string name = n == 1 ? "Full" : "Full (" + std::to_string(n) + ")";
    fs::create_directories(library_ / "Games" / name);
  }
  const auto found = ops();
  ASSERT_EQ(found.candidates.size(), 1U);
  EXPECT_EQ(found.candidates[0].src, facts_.root / "Games");
  EXPECT_EQ(found.candidates[0].dst, library_ / "Games" / "Games (2)");
  // The fact was listed with Move, but this preset only links: the folder itself stays on its
  // disk.
  EXPECT_EQ(found.candidates[0].mode, Mode::LinkOnly);
  EXPECT_TRUE(found.further.empty());
  (void)full;

  fs::create_directories(library_ / "Games" / "Games (2)");
  const auto again = ops();
  ASSERT_EQ(again.candidates.size(), 1U);
  EXPECT_EQ(again.candidates[0].dst, library_ / "Games" / "Games (3)");
}

TEST_F(LinkLibrary, NoLibraryNothingAndOtherPresetsNoFurtherOps) {
  fs::create_symlink(dir_ / "gone", library_ / "Games" / "Dead");
  // The dead link is still on disk, but without a library there is no place to look for it.
  vars_.library.reset();
  const auto none = ops();
  EXPECT_TRUE(none.candidates.empty());
  EXPECT_TRUE(none.further.empty());
  vars_.target = dir_ / "Target";
  facts_.drives.push_back(
      {dir_ / "Target", 100, 90, true});  // another drive: same-drive folders stay
  folder("Old", 5);
  const auto idle = preset_ops(*zelto_ai::presets::find("idle-games"), facts_, vars_, 1);
  EXPECT_EQ(idle.candidates.size(), 1U);
  EXPECT_TRUE(idle.further.empty());
}

// The index is whatever follows the id's first character.
TEST(PresetJudged, ReadsYesNoAnswersByCandidateIndex) {
  using zelto_ai::qiv::Answer;
  using zelto_ai::qiv::Question;
  // "x1" counts as 1, because the first character is not looked at, and "c+3" reads as 3. "c" has
  // nothing after it and "c4x" has more than a number, so both are dropped although they have
  // answers.
  const std::vector<Question> batch = {{"c0", {}}, {"c+3", {}}, {"x1", {}}, {"c", {}},
                                       {"c2", {}}, {"c1", {}},  {"c4x", {}}};
  Answer yes;
  yes.kind = Answer::Kind::noul;
  yes.probability = 0.75F;
  Answer choice;
  choice.kind = Answer::Kind::choice;
  choice.choice = "idle-games";
  // "c1" has no answer and "c2" one of another kind; neither gives a pair.
  std::map<std::string, Answer> answers = {{"c0", yes}, {"c+3", yes},   {"x1", yes},
                                           {"c", yes},  {"c2", choice}, {"c4x", yes}};
  // The pairs follow the batch, 0, 3, 1, and not the sorted keys of the map. 0.75 is exact in
  // binary, so comparing floats for equality works here.
  EXPECT_EQ(judged(batch, answers),
            (std::vector<std::pair<std::size_t, float>>{{0, 0.75F}, {3, 0.75F}, {1, 0.75F}}));
}

}  // namespace
}  // namespace zelto_desktop_lib
