#include "fixture.hpp"
#include "zelto_affinity/score.hpp"

#include <gtest/gtest.h>

namespace zelto_affinity::score {
namespace {

using testing::FileSpec;
using testing::FolderSpec;
using testing::judge_tree;

constexpr std::uint64_t kMiB = 1048576;
constexpr std::uint8_t kGame = 1, kMusic = 3, kCad = 7, kUtility = 8, kSystem = 9;

struct Expected {
  std::string label;
  std::string detail;
  float points;
  std::uint8_t kind;
  std::uint8_t category;
};

void expect_evidence(const Verdict& v, const std::vector<Expected>& want) {
  ASSERT_EQ(v.evidence.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v.evidence[i].label, want[i].label);
    EXPECT_EQ(v.evidence[i].detail, want[i].detail);
    EXPECT_NEAR(v.evidence[i].points, want[i].points, 1e-5);
    EXPECT_EQ(v.evidence[i].kind, want[i].kind);
    EXPECT_EQ(v.evidence[i].category, want[i].category);
  }
}

std::vector<FileSpec> songs(const std::string& title, std::uint64_t size) {
  std::vector<FileSpec> out;
  for (int i = 1; i <= 10; ++i) {
    out.push_back({(i < 10 ? "0" : "") + std::to_string(i) + " " + title + ".mp3", size});
  }
  return out;
}

class Judge : public ::testing::Test {
 protected:
  Classifier classifier{map::AffinityMap::builtin()};
};

TEST_F(Judge, AlbumOfMp3IsMusic) {
  auto j = judge_tree(classifier, {"/data/Album", songs("Song", 5 * kMiB), {}});
  const auto& v = j.judgement.verdict;
  EXPECT_EQ(v.category, kMusic);
  EXPECT_EQ(v.level, level::sure);
  EXPECT_NEAR(v.confidence, 2.49f / 2.79f, 1e-5);
  EXPECT_NEAR(v.unassigned, 0.3f / 2.79f, 1e-5);
  EXPECT_NEAR(v.scores[kMusic], v.confidence, 0);
  EXPECT_FALSE(v.anchored);
  EXPECT_FALSE(v.joins_parent);
  expect_evidence(v, {
                         {"audio 100%", "@audio", 1.0f, evidence_kind::composition, kMusic},
                         {"01 Song.mp3", "01 song.mp3", 0.3f, evidence_kind::signature, kMusic},
                         {"02 Song.mp3", "02 song.mp3", 0.3f, evidence_kind::signature, kMusic},
                         {"03 Song.mp3", "03 song.mp3", 0.3f, evidence_kind::signature, kMusic},
                         {"평균 5.0 MB", "", 0.25f, evidence_kind::average_size, kMusic},
                         {"“album” ∋ album", "album", 0.24f, evidence_kind::folder_name, kMusic},
                     });
}

TEST_F(Judge, EmptyFolder) {
  auto j = judge_tree(classifier, {"/data/Empty", {}, {}});
  const auto& v = j.judgement.verdict;
  for (float s : v.scores) EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(v.unassigned, 1.0f);
  EXPECT_EQ(v.confidence, 0.0f);
  EXPECT_EQ(v.category, kSystem);  // the highest id wins the tie
  EXPECT_EQ(v.level, level::weak);
  EXPECT_TRUE(v.evidence.empty());
  EXPECT_TRUE(j.judgement.child_flags.empty());
}

FolderSpec game_folder() {
  return {"/data/Games/Hollow",
          {{"Hollow.exe", 40 * kMiB}, {"UnityPlayer.dll", 20 * kMiB}, {"steam_api64.dll", kMiB}},
          {{"/data/Games/Hollow/Hollow_Data", {{"data.unity3d", 400 * kMiB}}, {}},
           {"/data/Games/Hollow/Soundtrack", songs("Theme", 5 * kMiB), {}}}};
}

TEST_F(Judge, GameFolderAnchorsOverMixedParts) {
  auto j = judge_tree(classifier, game_folder());
  // The children on their own: game data and a soundtrack.
  ASSERT_EQ(j.children.size(), 2u);
  const auto& data = j.children[0].judgement.verdict;
  EXPECT_EQ(data.category, kGame);
  EXPECT_EQ(data.level, level::sure);
  EXPECT_NEAR(data.confidence, 1.0675f / 1.3675f, 1e-5);
  const auto& music = j.children[1].judgement.verdict;
  EXPECT_EQ(music.category, kMusic);
  EXPECT_EQ(music.level, level::sure);

  // Own files are utility-like, one child game, one music: mixed, but the signatures
  // anchor the folder as a game.
  const auto& v = j.judgement.verdict;
  EXPECT_EQ(v.category, kGame);
  EXPECT_EQ(v.level, level::sure);
  EXPECT_TRUE(v.anchored);
  EXPECT_NEAR(v.confidence, 0.704898f, 1e-5);
  EXPECT_NEAR(v.scores[kMusic], 0.150362f, 1e-5);
  EXPECT_NEAR(v.scores[kUtility], 0.020641f, 1e-5);
  EXPECT_NEAR(v.unassigned, 0.124099f, 1e-5);
  // An anchor does not change which children join: the parts alone were mixed.
  EXPECT_EQ(j.judgement.child_flags, (std::vector<bool>{false, false}));
  expect_evidence(v,
                  {
                      {"하위 2개", "", 1.0f, evidence_kind::children, kGame},
                      {"UnityPlayer.dll", "unityplayer.dll", 0.5f, evidence_kind::signature, kGame},
                      {"steam_api64.dll", "steam_api64.dll", 0.5f, evidence_kind::signature, kGame},
                      {"gamedata 50%", "@gamedata", 0.498239f, evidence_kind::composition, kGame},
                      {"audio 34%", "@audio", 0.344423f, evidence_kind::composition, kMusic},
                      {"평균 5.0 MB", "", 0.25f, evidence_kind::average_size, kMusic},
                      {"“games” ∋ games", "games", 0.135f, evidence_kind::folder_name, kGame},
                      {"exe 11%", "@exe", 0.110886f, evidence_kind::composition, kUtility},
                      {"Soundtrack/", "soundtrack/", 0.096f, evidence_kind::subfolder_name, kMusic},
                      {"exe 7%", "@exe", 0.070802f, evidence_kind::composition, kGame},
                  });
}

TEST_F(Judge, NoAnchorInAHomeFolder) {
  // The same signatures directly in a home folder never anchor it.
  auto spec = game_folder();
  spec.path = "/home/ann";
  spec.folders[0].path = "/home/ann/Hollow_Data";
  spec.folders[1].path = "/home/ann/Soundtrack";
  auto v = judge_tree(classifier, spec).judgement.verdict;
  EXPECT_FALSE(v.anchored);
  EXPECT_EQ(v.level, level::mixed);
}

TEST_F(Judge, MixedParentOfCadAndMusic) {
  FolderSpec spec{"/data/Stuff",
                  {},
                  {{"/data/Stuff/Album", songs("Song", 5 * kMiB), {}},
                   {"/data/Stuff/Plans",
                    {{"part1.dwg", 2 * kMiB},
                     {"part2.dwg", 2 * kMiB},
                     {"part3.dwg", 2 * kMiB},
                     {"part4.dwg", 2 * kMiB},
                     {"part5.dwg", 2 * kMiB}},
                    {}}}};
  auto j = judge_tree(classifier, spec);
  const auto& plans = j.children[1].judgement.verdict;
  EXPECT_EQ(plans.category, kCad);
  EXPECT_EQ(plans.level, level::sure);
  EXPECT_NEAR(plans.confidence, 1.5f / 1.8f, 1e-5);
  expect_evidence(plans, {
                             {"cad 120%", "@cad", 1.2f, evidence_kind::composition, kCad},
                             {"“plans” ∋ plans", "plans", 0.3f, evidence_kind::folder_name, kCad},
                         });

  const auto& v = j.judgement.verdict;
  EXPECT_EQ(v.level, level::mixed);
  EXPECT_EQ(v.category, kMusic);
  EXPECT_FALSE(v.anchored);
  EXPECT_NEAR(v.confidence, 0.462549f, 1e-5);
  EXPECT_NEAR(v.scores[kCad], 0.230336f, 1e-5);
  EXPECT_NEAR(v.unassigned, 0.307115f, 1e-5);
  EXPECT_EQ(j.judgement.child_flags, (std::vector<bool>{false, false}));
  expect_evidence(v, {
                         {"audio 77%", "@audio", 0.766667f, evidence_kind::composition, kMusic},
                         {"cad 30%", "@cad", 0.3f, evidence_kind::composition, kCad},
                         {"평균 5.0 MB", "", 0.25f, evidence_kind::average_size, kMusic},
                         {"Plans/", "plans/", 0.12f, evidence_kind::subfolder_name, kCad},
                         {"Album/", "album/", 0.096f, evidence_kind::subfolder_name, kMusic},
                     });
}

const Evidence* find_evidence(const Verdict& v, std::uint8_t kind, std::uint8_t category) {
  for (const auto& e : v.evidence) {
    if (e.kind == kind && e.category == category) return &e;
  }
  return nullptr;
}

TEST_F(Judge, SystemPathsAreSureAndAnchored) {
  for (const char* path : {"/usr/share/sounds", "D:/Windows/System32", "/Users/Ann/Library/Caches",
                           "/home/ann/.cache/thumbnails"}) {
    SCOPED_TRACE(path);
    auto v = judge_tree(classifier, {path, songs("Beep", 5 * kMiB), {}}).judgement.verdict;
    EXPECT_EQ(v.level, level::sure);
    EXPECT_TRUE(v.anchored);
    EXPECT_EQ(v.category, kSystem);
    ASSERT_FALSE(v.evidence.empty());
    EXPECT_EQ(v.evidence[0].kind, evidence_kind::system_path);
    EXPECT_EQ(v.evidence[0].points, 3.0f);
    EXPECT_EQ(v.evidence[0].category, kSystem);
  }
  auto v = judge_tree(classifier, {"/usr", {}, {}}).judgement.verdict;
  expect_evidence(v, {{"/usr", "/usr", 3.0f, evidence_kind::system_path, kSystem}});
  EXPECT_NEAR(v.confidence, 3.0f / 3.3f, 1e-6);
}

TEST_F(Judge, SuppressCutsAGameScore) {
  auto j = judge_tree(
      classifier, {"/data/app", {{"game.pak", 10 * kMiB}}, {{"/data/app/node_modules", {}, {}}}});
  const auto& v = j.judgement.verdict;
  const auto* cut = find_evidence(v, evidence_kind::suppress, kGame);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->label, "node_modules 있음");
  EXPECT_EQ(cut->detail, "node_modules");
  EXPECT_NEAR(cut->points, -0.7f, 1e-6);
  // game 1.0 cut to 0.3; dev gets 0.25 from the node_modules signature.
  EXPECT_NEAR(v.scores[kGame], 0.3f / 0.85f, 1e-5);
  EXPECT_NEAR(v.scores[2], 0.25f / 0.85f, 1e-5);
  EXPECT_EQ(v.category, kGame);
  EXPECT_EQ(v.level, level::probable);
  // A child without files always joins.
  EXPECT_EQ(j.judgement.child_flags, std::vector<bool>{true});
}

TEST_F(Judge, OneMajorCategoryBesideUncategorisedFiles) {
  std::vector<FileSpec> blobs;
  for (int i = 10; i < 60; ++i) blobs.push_back({"blob" + std::to_string(i) + ".bin", kMiB});
  std::vector<FileSpec> pictures;
  for (int i = 10; i < 30; ++i)
    pictures.push_back({"IMG_00" + std::to_string(i) + ".jpg", 2 * kMiB});
  auto j = judge_tree(classifier, {"/data/Mixed", blobs, {{"/data/Mixed/Photos", pictures, {}}}});
  EXPECT_EQ(j.children[0].judgement.verdict.category, 6);
  EXPECT_EQ(j.children[0].judgement.verdict.level, level::sure);
  const auto& v = j.judgement.verdict;
  EXPECT_EQ(v.category, 6);
  EXPECT_EQ(v.level, level::sure);
  EXPECT_NEAR(v.confidence, 0.417143f / 0.717143f, 1e-5);
  EXPECT_EQ(j.judgement.child_flags, std::vector<bool>{false});
  expect_evidence(v, {
                         {"하위 1개", "", 0.65f, evidence_kind::children, 6},
                         {"image 31%", "@image", 0.307143f, evidence_kind::composition, 6},
                         {"평균 2.0 MB", "", 0.15f, evidence_kind::average_size, 6},
                         {"Photos/", "photos/", 0.12f, evidence_kind::subfolder_name, 6},
                     });
}

TEST_F(Judge, SmallCompanionChildJoins) {
  std::vector<FileSpec> pictures;
  for (int i = 10; i < 30; ++i)
    pictures.push_back({"DSC_00" + std::to_string(i) + ".jpg", 2 * kMiB});
  auto j = judge_tree(classifier,
                      {"/data/Trip",
                       pictures,
                       {{"/data/Trip/Clips", {{"a.mp4", 5 * kMiB}, {"b.mp4", 5 * kMiB}}, {}}}});
  EXPECT_EQ(j.children[0].judgement.verdict.category, 5);
  const auto& v = j.judgement.verdict;
  EXPECT_EQ(v.category, 6);
  EXPECT_EQ(v.level, level::sure);
  const auto* children = find_evidence(v, evidence_kind::children, 6);
  ASSERT_NE(children, nullptr);
  EXPECT_EQ(children->label, "하위 1개");
  EXPECT_EQ(children->points, 1.0f);
  // The video child is small beside the photos and a photo companion: it joins.
  EXPECT_EQ(j.judgement.child_flags, std::vector<bool>{true});
}

TEST_F(Judge, NamesAreGatedByComposition) {
  // dev composition 0.1 gives gate 0.4: "src" earns 0.4 x 0.8 x 0.3.
  std::vector<FileSpec> files = {{"m1.c", 1000}, {"m2.c", 1000}, {"m3.c", 1000}};
  for (int i = 10; i < 31; ++i) files.push_back({"n" + std::to_string(i) + ".bin", 1000});
  auto v = judge_tree(classifier, {"/data/src", files, {}}).judgement.verdict;
  const auto* name = find_evidence(v, evidence_kind::folder_name, 2);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->label, "“src” ∋ src");
  EXPECT_NEAR(name->points, 0.096f, 1e-6);

  // Own name with decay 1.0 and the parent's with decay 0.5, both gated.
  auto steam =
      judge_tree(classifier, {"D:/Games/steamapps", {{"x.pak", kMiB}}, {}}).judgement.verdict;
  std::vector<std::pair<std::string, float>> got;
  for (const auto& e : steam.evidence) {
    if (e.kind == evidence_kind::folder_name) got.emplace_back(e.label, e.points);
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, "“steamapps” ∋ steamapps");
  EXPECT_NEAR(got[0].second, 0.3f, 1e-6);
  EXPECT_EQ(got[1].first, "“games” ∋ games");
  EXPECT_NEAR(got[1].second, 0.135f, 1e-6);

  // Non-ASCII names fold fully: MÚSICA meets the Spanish alias música.
  auto musica = judge_tree(classifier, {"/data/MÚSICA", songs("Canción", 5 * kMiB), {}});
  const auto* alias = find_evidence(musica.judgement.verdict, evidence_kind::folder_name, kMusic);
  ASSERT_NE(alias, nullptr);
  EXPECT_EQ(alias->label, "“música” ∋ música");
  EXPECT_NEAR(alias->points, 0.3f, 1e-6);

  // Without a matching composition no name counts.
  auto bare = judge_tree(classifier, {"/data/Music", {}, {}}).judgement.verdict;
  EXPECT_TRUE(bare.evidence.empty());
}

TEST_F(Judge, SignaturesFoldCaseAndStopAtTheCap) {
  auto v = judge_tree(classifier, {"/data/proj",
                                   {{"package.json", 100}, {"Cargo.toml", 100}, {"go.mod", 100}},
                                   {{"/data/proj/.GIT", {}, {}}}})
               .judgement.verdict;
  std::vector<std::string> labels;
  for (const auto& e : v.evidence) {
    if (e.kind == evidence_kind::signature && e.category == 2) labels.push_back(e.detail);
  }
  // Items in name order: .GIT, Cargo.toml, go.mod, package.json; the sum reaches 1.0 at the second.
  EXPECT_EQ(labels, (std::vector<std::string>{".git", "cargo.toml"}));
}

}  // namespace
}  // namespace zelto_affinity::score
