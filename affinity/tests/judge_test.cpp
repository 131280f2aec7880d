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

}  // namespace
}  // namespace zelto_affinity::score
