// Shelves and common name starts of loose files, and their summary for the planner.
#include "zelto_ai/tidy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace tidy = zelto_ai::tidy;

// Kinds are matched by exact case, so "Image" lands in other, as do kinds without a shelf and the
// empty kind.
TEST(Tidy, ShelfOfKind) {
  struct Case {
    const char* kind;
    const char* shelf;
  };
  const std::vector<Case> cases = {
      {"image", "images"},   {"raw", "images"},         {"Image", "other"},
      {"video", "videos"},   {"subtitle", "videos"},    {"playlist", "music"},
      {"text", "documents"}, {"model3d", "design"},     {"font", "design"},
      {"vdisk", "programs"}, {"installer", "programs"}, {"archive", "archives"},
      {"web", "data"},       {"config", "data"},        {"code", "data"},
      {"database", "data"},  {"gamedata", "other"},     {"info", "other"},
      {"", "other"},
  };
  for (const auto& c : cases) EXPECT_EQ(tidy::shelf_of(c.kind), c.shelf) << c.kind;
}

// The key is the run of letters at the front of the name, in its original case: "DSC(0012).jpg"
// stops at the bracket and gives DSC. There is none when the name opens with a digit or dot, when
// it looks like a hash, or when it is a reserved Windows device name such as con or Nul, whatever
// its case.
TEST(Tidy, NameKey) {
  struct Case {
    const char* name;
    std::optional<std::string> key;
  };
  const std::vector<Case> cases = {
      {"IMG_2041.JPG", "IMG"},
      {"Screenshot 2024-05-01.png", "Screenshot"},
      {"사진01.jpg", "사진"},
      {"ab12.txt", std::nullopt},
      {"3f9a2c1b-77e0.bin", std::nullopt},
      {"deadbeef.txt", std::nullopt},
      {"report.final.pdf", "report"},
      {"con.txt", std::nullopt},
      {"Nul.log", std::nullopt},
      {"2024 trip.jpg", std::nullopt},
      {".bashrc", std::nullopt},  // the dot is no letter
      {"a.txt", std::nullopt},
      {"Ünïcode-file.txt", "Ünïcode"},
      {"deadbeefcafe notes.txt", "deadbeefcafe"},  // a letter outside hex: not a hash
      {"DSC(0012).jpg", "DSC"},
  };
  for (const auto& c : cases) EXPECT_EQ(tidy::name_key(c.name), c.key) << c.name;
}

TEST(Tidy, SummaryPerShelf) {
  using zelto_ai::presets::FileFact;
  std::vector<FileFact> files = {
      {"/r/IMG_1.jpg", "image", 10},       {"/r/img_2.jpg", "image", 20},
      {"/r/Screenshot 1.png", "image", 5}, {"/r/deadbeef00.png", "image", 1},
      {"/r/song.mp3", "audio", 7},         {"/r/x.weird", "other", 3},
      {"/r/notes.txt", "text", 2},         {"/r/Manual.pdf", "document", 4},
  };
  // The four images add up to 10 + 20 + 5 + 1 = 36 bytes. The hash-like deadbeef00.png counts
  // there but adds no start.
  const auto s = tidy::summary(files);
  ASSERT_EQ(s.size(), 4U);
  EXPECT_EQ(s[0].shelf, "images");
  EXPECT_EQ(s[0].count, 4U);
  EXPECT_EQ(s[0].bytes, 36U);
  using Starts = std::vector<std::pair<std::string, std::uint64_t>>;
  // Starts are lower-cased before counting, so IMG_1 and img_2 join as "img" with 2, unlike
  // name_key, which keeps the case.
  EXPECT_EQ(s[0].starts, (Starts{{"img", 2}, {"screenshot", 1}}));
  EXPECT_EQ(s[1].shelf, "music");
  EXPECT_EQ(s[2].shelf, "documents");
  // Equal counts are ordered by name, which keeps the summary the same from run to run.
  EXPECT_EQ(s[2].starts, (Starts{{"manual", 1}, {"notes", 1}}));
  EXPECT_EQ(s[3].shelf, "other");

  // At most twelve starts, the most common first.
  std::vector<FileFact> many;
  // Letter i gets i + 1 files, so the fifteen starts have the distinct counts 1 to 15. The twelve
  // largest run from "oox" with 15 down to "ddx" with 4. The x, which is no hex digit, keeps names
  // such as "aax0" from passing for hashes.
  for (int i = 0; i < 15; ++i) {
    const std::string start(1, static_cast<char>('a' + i));
    for (int k = 0; k <= i; ++k)
      many.push_back({"/r/" + start + start + "x" + std::to_string(k) + ".jpg", "image", 1});
  }
  const auto cut = tidy::summary(many);
  ASSERT_EQ(cut[0].starts.size(), 12U);
  EXPECT_EQ(cut[0].starts.front(), (std::pair<std::string, std::uint64_t>{"oox", 15}));
  EXPECT_EQ(cut[0].starts.back(), (std::pair<std::string, std::uint64_t>{"ddx", 4}));

  // A file whose name has no start still gives its shelf an entry.
  EXPECT_EQ(tidy::summary({{"/r/a.q", "gamedata", 1}}).size(), 1U);
  EXPECT_TRUE(tidy::summary({}).empty());
}

}  // namespace
