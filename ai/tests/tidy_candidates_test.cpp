// The loose-file preset's moves: shelves, name-start folders, the images-only choice, taken
// names and the limit.
#include "zelto_ai/presets.hpp"
#include "zelto_ai/tidy.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace tidy = zelto_ai::tidy;
using zelto_ai::presets::FileFact;

using Moves = std::vector<std::pair<std::string, std::string>>;  // (src name, dst)

Moves moves_of(const std::vector<zelto_ai::presets::Candidate>& list) {
  Moves out;
  for (const auto& c : list) {
    out.emplace_back(c.src.filename().native(), c.dst.native());
    EXPECT_EQ(c.mode, zelto_fsops::Mode::Move);
  }
  return out;
}

std::vector<FileFact> files(const std::vector<std::pair<std::string, std::string>>& named) {
  std::vector<FileFact> out;
  for (const auto& [name, kind] : named) out.push_back({"/r/" + name, kind, 10});
  return out;
}

const std::map<std::string, std::string> kNames = {{"images", "Bilder"}, {"other", "Sonstiges"}};

TEST(TidyCandidates, ShelvesAndNameStarts) {
  const auto loose = files({{"Screenshot 3.png", "image"},
                            {"img_0002.jpg", "image"},
                            {"IMG_0001.jpg", "image"},
                            {"Screenshot 1.png", "image"},
                            {"3f9a2c1b-77e0.jpg", "image"},
                            {"deadbeef0042.png", "image"},
                            {"IMG_0003.JPG", "image"},
                            {"Screenshot 2.png", "image"},
                            {"DSC01.jpg", "image"},
                            {"song.mp3", "audio"},
                            {"thing.xyz", "other"}});
  const auto list = tidy::candidates("/r", loose, false, kNames, {});
  // Groups by start (named as the first file by name spells it), then the rest by name;
  // hash-named files have no start; shelves without a name keep their word.
  EXPECT_EQ(moves_of(list), (Moves{{"IMG_0001.jpg", "/r/Bilder/IMG/IMG_0001.jpg"},
                                   {"img_0002.jpg", "/r/Bilder/IMG/img_0002.jpg"},
                                   {"IMG_0003.JPG", "/r/Bilder/IMG/IMG_0003.JPG"},
                                   {"Screenshot 1.png", "/r/Bilder/Screenshot/Screenshot 1.png"},
                                   {"Screenshot 2.png", "/r/Bilder/Screenshot/Screenshot 2.png"},
                                   {"Screenshot 3.png", "/r/Bilder/Screenshot/Screenshot 3.png"},
                                   {"3f9a2c1b-77e0.jpg", "/r/Bilder/3f9a2c1b-77e0.jpg"},
                                   {"deadbeef0042.png", "/r/Bilder/deadbeef0042.png"},
                                   {"DSC01.jpg", "/r/Bilder/DSC01.jpg"},
                                   {"song.mp3", "/r/music/song.mp3"},
                                   {"thing.xyz", "/r/Sonstiges/thing.xyz"}}));
  EXPECT_EQ(list[0].folder.purpose, "images");
  EXPECT_EQ(list[0].folder.bytes, 10U);

  // Images only: the other shelves stay where they are.
  const auto images = tidy::candidates("/r", loose, true, kNames, {});
  EXPECT_EQ(images.size(), 9U);
  for (const auto& c : images) EXPECT_EQ(c.folder.purpose, "images");
}

TEST(TidyCandidates, TakenNames) {
  // On disk: a file where the images shelf would go, and a file already in the music
  // shelf's folder.
  const std::set<std::string> on_disk = {"/r/Images", "/r/music/song.mp3", "/r/music/song (2).mp3"};
  const std::set<std::string> folders = {"/r/music"};
  tidy::Disk disk{[&](const zelto_fsops::Path& p) { return on_disk.count(p.native()) != 0; },
                  [&](const zelto_fsops::Path& p) { return folders.count(p.native()) != 0; }};
  const auto loose = files({{"a.png", "image"}, {"song.mp3", "audio"}, {"tune", "audio"}});
  const std::map<std::string, std::string> names = {{"images", "Images"}, {"music", "music"}};
  EXPECT_EQ(moves_of(tidy::candidates("/r", loose, false, names, disk)),
            (Moves{{"a.png", "/r/Images (2)/a.png"},
                   {"song.mp3", "/r/music/song (3).mp3"},
                   {"tune", "/r/music/tune"}}));

  // A group folder and a file of its name are one place: the file is numbered. (A hash
  // name has no start, so it does not join the group it spells.)
  const auto clash = files({{"deadbeef x.png", "image"},
                            {"deadbeef y.png", "image"},
                            {"deadbeef z.png", "image"},
                            {"deadbeef", "image"}});
  EXPECT_EQ(moves_of(tidy::candidates("/r", clash, false, {}, {})),
            (Moves{{"deadbeef x.png", "/r/images/deadbeef/deadbeef x.png"},
                   {"deadbeef y.png", "/r/images/deadbeef/deadbeef y.png"},
                   {"deadbeef z.png", "/r/images/deadbeef/deadbeef z.png"},
                   {"deadbeef", "/r/images/deadbeef (2)"}}));
}

TEST(TidyCandidates, FewerThanThreeAndLimits) {
  // Two files of a start make no folder of their own.
  const auto two = files({{"Scan 1.pdf", "document"}, {"Scan 2.pdf", "document"}});
  EXPECT_EQ(moves_of(tidy::candidates("/r", two, false, {}, {})),
            (Moves{{"Scan 1.pdf", "/r/documents/Scan 1.pdf"},
                   {"Scan 2.pdf", "/r/documents/Scan 2.pdf"}}));

  // A name that is not UTF-8 is never planned by its lossy text.
  auto bad = files({{"ok.txt", "text"}});
  bad.push_back({"/r/bad\xff.txt", "text", 1});
  EXPECT_EQ(tidy::candidates("/r", bad, false, {}, {}).size(), 1U);

  std::vector<FileFact> many;
  for (int i = 0; i < 5200; ++i) many.push_back({"/r/f" + std::to_string(i) + ".bin", "other", 1});
  EXPECT_EQ(tidy::candidates("/r", many, false, {}, {}).size(), tidy::kMaxMoves);
  EXPECT_TRUE(tidy::candidates("/r", {}, false, {}, {}).empty());
}

TEST(TidyCandidates, PresetHandsOver) {
  zelto_ai::presets::ScanFacts facts;
  facts.root = "/r";
  facts.loose = files({{"a.png", "image"}, {"b.mp3", "audio"}});
  zelto_ai::presets::Vars vars;
  vars.loose_images_only = true;
  vars.shelf_names = {{"images", "Pictures"}};
  const auto list =
      zelto_ai::presets::candidates_on(*zelto_ai::presets::find("tidy-loose"), facts, vars);
  EXPECT_EQ(moves_of(list), (Moves{{"a.png", "/r/Pictures/a.png"}}));
}

TEST(TidyCandidates, AsksImagesOnly) {
  struct Case {
    const char* request;
    bool images;
  };
  const std::vector<Case> cases = {
      {"다운로드 폴더의 사진 정리해줘", true},
      {"Sort my photos and videos", false},
      {"tidy the PNG files", true},
      {"clean up everything here", false},
      {"Bilder aufräumen", true},
      {"screenshots and pdf", false},
      {"모든 파일 사진", false},
  };
  for (const auto& c : cases) EXPECT_EQ(tidy::asks_images_only(c.request), c.images) << c.request;
}

}  // namespace
