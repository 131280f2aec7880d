// The preset catalogue, its lookups, the variables' defaults, the hand-over from a planner
// reply, and the candidates each preset picks.
#include "zelto_ai/presets.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace presets = zelto_ai::presets;
using presets::Candidate;
using presets::DriveFact;
using presets::FolderFact;
using presets::ScanFacts;
using zelto_fsops::Mode;
using zelto_fsops::Path;

constexpr std::uint64_t kGiB = 1073741824;

// Meant for ids that must exist, since the result is dereferenced; lookups expected to fail call
// find directly.
const presets::Preset& preset(std::string_view id) {
  const auto* p = presets::find(id);
  EXPECT_NE(p, nullptr) << id;
  return *p;
}

// The order of the ids is checked too. preset_question offers its options in matching places, with
// "tidy-loose" first and "link-library" eighth.
TEST(Presets, CatalogueAndFind) {
  std::vector<std::string> ids;
  for (const auto& p : presets::catalogue()) ids.emplace_back(p.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"tidy-loose", "idle-games", "idle-media", "idle-dev",
                                           "archive-work", "protect-photos", "free-space",
                                           "link-library"}));
  EXPECT_TRUE(preset("tidy-loose").loose);
  // Without a mode of its own, this preset takes the mode of each folder, as ModesForTargets
  // shows.
  EXPECT_EQ(preset("free-space").mode, std::nullopt);
  EXPECT_EQ(preset("link-library").dest, presets::Dest::library);
  EXPECT_EQ(preset("idle-media").purposes.size(), 3U);
  // The lookup is exact about case and spaces; picked_preset is the forgiving one and tidies the
  // id it reads.
  EXPECT_EQ(presets::find("Idle-Games"), nullptr);
  EXPECT_EQ(presets::find("idle-games "), nullptr);
  EXPECT_EQ(presets::find(""), nullptr);
}

// The drive with the longest mount that contains the path by whole components wins.
// "/media/Data/x" lies under both "/" and "/media/Data" and gets the latter, while a relative path
// has no drive.
TEST(Presets, DriveOf) {
  const std::vector<DriveFact> drives = {
      {"/", 100, 10, true}, {"/media/Data", 100, 50, true}, {"/media/data", 100, 60, true}};
  struct Case {
    const char* path;
    const char* mount;  // nullptr: none
  };
  const std::vector<Case> cases = {
      {"/home/me", "/"},
      {"/media/Data/x", "/media/Data"},
      {"/media/data", "/media/data"},  // names are exact: no case folding
      {"/media/DataX/y", "/"},         // a longer name is another folder
      {"/media/Data\\x", "/"},         // "\\" is a name character here
      {"relative", nullptr},
  };
  for (const auto& c : cases) {
    const auto* d = presets::drive_of(drives, c.path);
    if (c.mount == nullptr) {
      EXPECT_EQ(d, nullptr) << c.path;
    } else {
      ASSERT_NE(d, nullptr) << c.path;
      EXPECT_EQ(d->mount, c.mount) << c.path;
    }
  }
  // Equal mounts: the later one wins.
  const std::vector<DriveFact> twice = {{"/m/", 1, 1, true}, {"/m", 2, 2, true}};
  // "/m/" and "/m" count as the same mount, and the total of 2 shows that the second entry was
  // returned.
  EXPECT_EQ(presets::drive_of(twice, "/m/a")->total_bytes, 2U);
}

// The target goes to the drive with the most free space other than the one holding the root. The
// library goes to the top of the root's own drive.
TEST(Presets, DefaultVars) {
  struct Case {
    const char* name;
    std::vector<DriveFact> drives;
    Path root;
    std::optional<Path> target;
    std::optional<Path> library;
  };
  // The third value of a drive is its free space. In the tie row "/" has the most, 9, but holds
  // the root, so "/a" and "/b" compete with 5 each and the later one wins. When the root is on no
  // drive, no drive is ruled out for the target, but the library has no place.
  const std::vector<Case> cases = {
      {"one drive", {{"/", 1, 200, true}}, "/home/me", std::nullopt, Path("/Zelto Library")},
      {"another drive",
       {{"/", 1, 200, true}, {"/media/Data", 1, 500, true}},
       "/home/me",
       Path("/media/Data/Zelto"),
       Path("/Zelto Library")},
      {"most free, later on a tie",
       {{"/", 1, 9, true}, {"/a", 1, 5, true}, {"/b", 1, 5, true}},
       "/home",
       Path("/b/Zelto"),
       Path("/Zelto Library")},
      {"root on no drive",
       {{"/a", 1, 7, true}, {"/b", 1, 5, true}},
       "/elsewhere",
       Path("/a/Zelto"),
       std::nullopt},
      {"no drives", {}, "/x", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    ScanFacts f;
    f.root = c.root;
    f.drives = c.drives;
    const auto v = presets::default_vars(f);
    EXPECT_EQ(v.target, c.target) << c.name;
    EXPECT_EQ(v.library, c.library) << c.name;
    EXPECT_EQ(v.idle_days, 90U) << c.name;
    EXPECT_EQ(v.min_bytes, kGiB) << c.name;
    EXPECT_FALSE(v.loose_images_only) << c.name;
    EXPECT_TRUE(v.purpose_names.empty() && v.shelf_names.empty()) << c.name;
  }
}

// Of the catalogue's presets, "tidy-loose" is accepted here while "idle-games" is not.
TEST(Presets, PickedPreset) {
  using presets::ImagesOnly;
  struct Case {
    const char* reply;
    bool picked;
    // The default lets rows that expect no pick leave this out.
    ImagesOnly only = ImagesOnly::not_stated;
  };
  // The preset id is trimmed and its case ignored. "only" ignores case but is not trimmed, so "
  // all" counts as not stated. An unusable "only" does not undo the pick, but a second JSON object
  // in the reply does.
  const std::vector<Case> cases = {
      {R"(Sure. {"preset": "  TIDY-Loose ", "only": "IMAGES"})", true, ImagesOnly::images},
      {R"({"preset": "tidy-loose", "only": "image"})", true, ImagesOnly::images},
      {R"({"preset": "tidy-loose", "only": "all"})", true, ImagesOnly::all},
      {R"({"preset": "tidy-loose", "only": " all"})", true, ImagesOnly::not_stated},
      {R"({"preset": "tidy-loose", "only": 1})", true, ImagesOnly::not_stated},
      {R"({"preset": "tidy-loose"})", true, ImagesOnly::not_stated},
      {R"({"preset": "idle-games"})", false},
      {R"({"preset": "tidy"})", false},
      {R"({"preset": 3})", false},
      {R"({"plan_id": "p", "ops": []})", false},
      {R"({"preset": "tidy-loose"} and {"x": 1})", false},
      {"no json", false},
  };
  for (const auto& c : cases) {
    const auto h = presets::picked_preset(c.reply);
    EXPECT_EQ(h.has_value(), c.picked) << c.reply;
    // The check above does not stop the test, so a wrong pick in either direction must be skipped
    // before the result is dereferenced.
    if (!h || !c.picked) continue;
    EXPECT_EQ(h->preset->id, "tidy-loose") << c.reply;
    EXPECT_EQ(h->only, c.only) << c.reply;
  }
}

// A facts fixture: the system disk "/" and a data drive, with folders added per test.
struct Facts {
  ScanFacts f;
  presets::Vars v;

  // The drives must be filled in before default_vars runs, since it derives the target from them:
  // the root lies on "/", so the target becomes "/media/Data/Zelto" and the library "/Zelto
  // Library". The minimum size is set to 0 so that tests can use folders of a few bytes.
  Facts() {
    f.root = "/home/me";
    f.drives = {{"/", 500 * kGiB, 100 * kGiB, true},
                {"/media/Data", 2000 * kGiB, 900 * kGiB, true}};
    v = presets::default_vars(f);
    v.min_bytes = 0;
    v.idle_days = 90;
  }
  // The default age of 400 days is well over the threshold of 90, so a folder counts as idle
  // unless a test says otherwise.
  void add(std::string path, std::string purpose, std::uint64_t bytes,
           std::optional<std::uint32_t> idle = 400, Mode mode = Mode::Move) {
    f.folders.push_back(FolderFact{std::move(path), std::move(purpose), idle, bytes, mode});
  }
};

// Keeps the order of the list, so comparing the result also checks the sorting.
std::vector<std::string> dsts(const std::vector<Candidate>& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c.dst.native());
  return out;
}

// Each folder but the first fails for one reason: too recent, no known age, already on the
// target's drive, or another purpose.
TEST(PresetCandidates, IdleGamesByDriveAndLinks) {
  Facts t;
  t.add("/home/me/Games/Old", "game", 30 * kGiB);
  t.add("/home/me/Games/Fresh", "game", 50 * kGiB, 3);  // played lately
  t.add("/home/me/Games/Undated", "game", 50 * kGiB, std::nullopt);
  t.add("/media/Data/Games/There", "game", 40 * kGiB);  // already on the target drive
  t.add("/home/me/Music/Album", "music", 90 * kGiB);
  auto list = presets::candidates_on(preset("idle-games"), t.f, t.v);
  ASSERT_EQ(list.size(), 1U);
  EXPECT_EQ(list[0].src, "/home/me/Games/Old");
  // The destination is the target, then the purpose, then the folder's own name.
  EXPECT_EQ(list[0].dst, "/media/Data/Zelto/game/Old");
  EXPECT_EQ(list[0].mode, Mode::MoveAndLink);

  // On a drive without links the link goes, the move stays.
  t.f.drives[0].links = false;
  // The changed drive is the one the folder leaves, because the link would stay behind at the old
  // place.
  list = presets::candidates_on(preset("idle-games"), t.f, t.v);
  ASSERT_EQ(list.size(), 1U);
  EXPECT_EQ(list[0].mode, Mode::Move);

  // A target on the system drive: the game there stays, the one on the data drive goes.
  t.v.target = "/srv/Zelto";
  // The idle game under /home now shares a drive with the target, so it drops out, and the one on
  // the data drive takes its place.
  EXPECT_EQ(dsts(presets::candidates_on(preset("idle-games"), t.f, t.v)),
            (std::vector<std::string>{"/srv/Zelto/game/There"}));
  // Without a target there is nowhere to move to, so the list is empty rather than an error.
  t.v.target.reset();
  EXPECT_TRUE(presets::candidates_on(preset("idle-games"), t.f, t.v).empty());
}

// Candidates come largest first: 5, 4 and 3 bytes. The system folder would lead with 100 but is
// left out.
TEST(PresetCandidates, ModesForTargets) {
  Facts t;
  t.add("/home/me/a", "work", 5, 400, Mode::CopyVerifyAndLink);
  t.add("/home/me/b", "music", 4, 400, Mode::LinkOnly);
  t.add("/home/me/c", "system", 100, 400, Mode::Move);
  t.add("/home/me/d", "dev", 3, 400, Mode::MoveAndLink);
  const auto& free = preset("free-space");
  auto list = presets::candidates_on(free, t.f, t.v);
  // System folders never; each folder's own mode, link_only made a move.
  ASSERT_EQ(dsts(list),
            (std::vector<std::string>{"/media/Data/Zelto/work/a", "/media/Data/Zelto/music/b",
                                      "/media/Data/Zelto/dev/d"}));
  EXPECT_EQ(list[0].mode, Mode::CopyVerifyAndLink);
  EXPECT_EQ(list[1].mode, Mode::Move);
  EXPECT_EQ(list[2].mode, Mode::MoveAndLink);
  // Taking links away from the source drive removes only the linking half of a mode:
  // copy-verify-and-link still verifies its copy, and move-and-link becomes a plain move.
  t.f.drives[0].links = false;
  list = presets::candidates_on(free, t.f, t.v);
  EXPECT_EQ(list[0].mode, Mode::CopyVerify);
  EXPECT_EQ(list[2].mode, Mode::Move);

  // Idle-only presets need a known age of at least the threshold; size needs min_bytes.
  t.v.min_bytes = 4;
  // The folder is exactly 400 days old, so it meets a threshold of 400 and fails one of 401.
  t.v.idle_days = 400;
  EXPECT_EQ(dsts(presets::candidates_on(preset("archive-work"), t.f, t.v)),
            (std::vector<std::string>{"/media/Data/Zelto/work/a"}));
  t.v.idle_days = 401;
  EXPECT_TRUE(presets::candidates_on(preset("archive-work"), t.f, t.v).empty());
  // Photos are not idle-only.
  t.add("/home/me/p", "photo", 9, std::nullopt);
  // The photo folder has no known age and the threshold is still 401, yet it is picked; its 9
  // bytes also pass the minimum of 4.
  EXPECT_EQ(presets::candidates_on(preset("protect-photos"), t.f, t.v).size(), 1U);
}

// Library links are made inside the library and the folders stay where they are, so folders from
// both drives qualify. A folder already in the library is skipped even though it is the largest.
TEST(PresetCandidates, LibraryLinks) {
  Facts t;
  t.add("/home/me/Games", "game", 10);
  t.add("/media/Data/Films", "movie", 20);
  t.add("/Zelto Library/game/Old", "game", 30);  // inside the library already
  const auto& lib = preset("link-library");
  auto list = presets::candidates_on(lib, t.f, t.v);
  EXPECT_EQ(dsts(list),
            (std::vector<std::string>{"/Zelto Library/movie/Films", "/Zelto Library/game/Games"}));
  EXPECT_EQ(list[0].mode, Mode::LinkOnly);

  // The library's drive takes no links: nothing at all, however many folders qualify.
  t.f.drives[0].links = false;
  // The first drive holds the library, and the links would be created there. That the films lie on
  // a drive with links does not help.
  EXPECT_TRUE(presets::candidates_on(lib, t.f, t.v).empty());
}

// A purpose with an entry in purpose_names uses that name as its folder, as "game" gives "Spiele";
// "movie" has no entry and keeps its own name. Equal destinations are numbered from (2) in list
// order, so the largest folder keeps the plain name.
TEST(PresetCandidates, NamesPurposeFoldersAndLimit) {
  Facts t;
  t.v.purpose_names = {{"game", "Spiele"}};
  t.add("/home/me/a/Games", "game", 10);
  t.add("/home/me/b/Games", "game", 9);
  t.add("/home/me/c/Games", "game", 8);
  t.add("/home/me/c/Films", "movie", 7);
  const auto list = presets::candidates_on(preset("free-space"), t.f, t.v);
  EXPECT_EQ(dsts(list),
            (std::vector<std::string>{
                "/media/Data/Zelto/Spiele/Games", "/media/Data/Zelto/Spiele/Games (2)",
                "/media/Data/Zelto/Spiele/Games (3)", "/media/Data/Zelto/movie/Films"}));
  // A root path has no name to move it by.
  Facts r;
  // "/" has no last component, so no destination can be built from it.
  r.add("/", "work", 10);
  EXPECT_TRUE(presets::candidates_on(preset("free-space"), r.f, r.v).empty());

  // 49 qualifying folders: the 48 largest.
  Facts many;
  // The sizes run from 100 for f0 to 148 for f48. The cap therefore drops f0, and f1 with 101
  // bytes comes last.
  for (int i = 0; i < 49; ++i) many.add("/home/me/f" + std::to_string(i), "work", 100 + i);
  const auto cut = presets::candidates_on(preset("free-space"), many.f, many.v);
  ASSERT_EQ(cut.size(), 48U);
  EXPECT_EQ(cut.front().src, "/home/me/f48");
  EXPECT_EQ(cut.back().src, "/home/me/f1");
}

// The wording goes to a model, so the full sentence is compared once, and the later checks look
// only for the part that changes.
TEST(PresetQuestions, TextsAndBatches) {
  const auto& games = preset("idle-games");
  Candidate c;
  c.src = "/home/me/Games/Old";
  c.folder = FolderFact{c.src, "game", 200, kGiB, Mode::Move};
  auto t = presets::candidate_question(games, c);
  EXPECT_EQ(t.question,
            "Plan: Move games that have not been played for a long time to another drive and "
            "leave a link, so launchers still start them. Candidate folder: \"Old\" (purpose: "
            "game, size: 1 GB, last modified 200 days ago). Considering the user's `request` "
            "and `idle_days_threshold` in the state, should this folder be included in the "
            "plan?");
  EXPECT_EQ(t.yes, "The folder fits the plan and the request.");
  EXPECT_EQ(t.no,
            "The request excludes it, or it looks in active use, or including it would not help.");

  struct Size {
    std::uint64_t bytes;
    const char* text;
  };
  // Sizes below 1 GiB are given in MB and a trailing ".0" is left off. One byte under 1 GiB
  // therefore reads as 1024 MB rather than 1 GB, and 1572864 bytes, one and a half times 1048576,
  // read as 1.5 MB.
  for (const Size& s : std::vector<Size>{{1572864, "size: 1.5 MB"},
                                         {0, "size: 0 MB"},
                                         {1048576 * 12, "size: 12 MB"},
                                         {1073741823, "size: 1024 MB"},
                                         {1181116006, "size: 1.1 GB"},
                                         {kGiB * 5 / 4, "size: 1.3 GB"}}) {  // 1.25 rounds up
    c.folder.bytes = s.bytes;
    EXPECT_NE(presets::candidate_question(games, c).question.find(s.text), std::string::npos)
        << s.text;
  }

  // Not idle-only: the other ask; no date; a long name cut to 117 bytes and "…".
  c.folder.idle_days.reset();
  // The name alone counts, not the path: 116 letters and two syllables of three bytes. The cut at
  // 117 moves back to 116 so that no half character is sent.
  c.src = "/x/" + std::string(116, 'a') + "가나";  // 122 bytes: the cut falls inside "가"
  t = presets::candidate_question(preset("protect-photos"), c);
  EXPECT_NE(t.question.find("\"" + std::string(116, 'a') + "…\""), std::string::npos);
  EXPECT_NE(t.question.find("last modified date unknown). Unless the user's `request` in the "
                            "state excludes this folder or this kind of folder, it should be "
                            "included. Should it be included?"),
            std::string::npos);
  EXPECT_EQ(t.no, "The request excludes this folder or this kind of folder.");
  // A root path has no name, which leaves empty quotes in the question instead of failing.
  c.src = "/";
  EXPECT_NE(presets::candidate_question(games, c).question.find("folder: \"\" ("),
            std::string::npos);

  // 25 candidates are one more than a batch holds. The ids keep counting across batches, so the
  // lone question of the second is "c24" and an answer can be traced to its place in the list.
  std::vector<Candidate> list(25, c);
  const auto batches = presets::candidate_batches(games, list);
  ASSERT_EQ(batches.size(), 2U);
  EXPECT_EQ(batches[0].size(), 24U);
  EXPECT_EQ(batches[0].front().id, "c0");
  EXPECT_EQ(batches[0].back().id, "c23");
  ASSERT_EQ(batches[1].size(), 1U);
  EXPECT_EQ(batches[1][0].id, "c24");
  // The body is a variant, and get_if gives null if it holds another kind of question, so the
  // pointer is asserted before use.
  const auto* noul = std::get_if<zelto_ai::qiv::Noul>(&batches[1][0].body);
  ASSERT_NE(noul, nullptr);
  EXPECT_EQ(noul->if_true, "The folder fits the plan and the request.");
  // No candidates means no batches, not one empty batch.
  EXPECT_TRUE(presets::candidate_batches(games, {}).empty());
}

// The options are the eight presets followed by "none", which lets the model say that no plan fits
// instead of forcing a choice.
TEST(PresetQuestions, PresetChoice) {
  const auto q = presets::preset_question();
  EXPECT_EQ(q.text,
            "The field `request` is what the user asked the disk organizer to do, in their own "
            "language. Choose the one clean-up plan that does what they asked.");
  ASSERT_EQ(q.options.size(), 9U);
  EXPECT_EQ(q.options[0].first, "tidy-loose");
  EXPECT_EQ(q.options[7].first, "link-library");
  EXPECT_EQ(q.options[7].second,
            "Build one library folder that links to every purpose folder, without moving any "
            "data.");
  EXPECT_EQ(q.options[8], (std::pair<std::string, std::string>{
                              "none", "None of these fits what the user asked for."}));
}

}  // namespace
