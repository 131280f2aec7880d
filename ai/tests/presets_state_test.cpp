// The state the judging model reads beside its questions, and the masking of the facts
// and variables it is built from.
#include "zelto_ai/presets.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace presets = zelto_ai::presets;
using presets::ScanFacts;

constexpr std::uint64_t kGiB = 1073741824;

// Builds a small scan by hand and compares the whole serialized state, so an added, renamed or
// reordered key fails the test.
TEST(PresetState, Members) {
  ScanFacts f;
  f.root = "/home/me/Downloads";
  // A drive lists its total before its free bytes: 500 GiB with 1.5 GiB free. The second drive
  // holds 100 bytes, which rounds to 0.0.
  f.drives = {{"/", 500 * kGiB, kGiB * 3 / 2, true}, {"/media/Data", 100, 0, true}};
  // Sizes are added up per purpose: 1 and 0.5 GiB make 1.5 for "game", while 0.25 GiB of "music"
  // rounds up to 0.3.
  f.folders = {{"/a", "game", 1, kGiB, zelto_fsops::Mode::Move},
               {"/b", "game", 1, kGiB / 2, zelto_fsops::Mode::Move},
               {"/c", "music", std::nullopt, kGiB / 4, zelto_fsops::Mode::Move}};
  // The image and the raw file both count as images and the archive does not, hence a count of 3
  // with 2 images.
  f.loose = {{"/home/me/Downloads/a.jpg", "image", 1},
             {"/home/me/Downloads/b.cr2", "raw", 1},
             {"/home/me/Downloads/c.zip", "archive", 1}};
  presets::Vars v;
  v.idle_days = 30;
  v.min_bytes = kGiB * 5 / 4;
  v.target = "/media/Data/Zelto";
  const auto s = presets::state("  Move my old games  ", f, v);
  // Keys come out in byte order; numbers are GiB to one decimal.
  EXPECT_EQ(s.dump(), R"({"drives":[{"drive":"/","free_gb":1.5,"total_gb":500.0},)"
                      R"({"drive":"/media/Data","free_gb":0.0,"total_gb":0.0}],)"
                      R"("idle_days_threshold":30,"loose_files":{"count":3,"images":2},)"
                      R"("min_folder_gb":1.3,"purpose_gb":{"game":1.5,"music":0.3},)"
                      R"("request":"Move my old games","scanned":"/home/me/Downloads",)"
                      R"("target":"/media/Data/Zelto"})");
}

// Covers the fallbacks for unset values and the caps that keep the state short.
TEST(PresetState, EmptyLongAndManyDrives) {
  ScanFacts f;
  f.root = "/" + std::string(130, 'r');
  for (int i = 0; i < 10; ++i) f.drives.push_back({"/d" + std::to_string(i), 0, 0, true});
  presets::Vars v;
  // A request of white space alone counts as none and is replaced by a fixed sentence.
  auto s = presets::state(" \t\n", f, v);
  EXPECT_EQ(s["request"], "(none: the user picked this plan from a menu)");
  EXPECT_EQ(s["target"], nullptr);
  // Ten drives were given; the first eight are kept in their order.
  EXPECT_EQ(s["drives"].size(), 8U);
  EXPECT_EQ(s["drives"][7]["drive"], "/d7");
  // The path has 131 bytes. It is cut to 117, the slash and 116 letters, and the three bytes of
  // "…" bring it to 120.
  EXPECT_EQ(s["scanned"], "/" + std::string(116, 'r') + "…");
  EXPECT_EQ(s["min_folder_gb"], 1.0);
  EXPECT_EQ(s["idle_days_threshold"], 90);
  EXPECT_EQ(s["purpose_gb"], nlohmann::json::object());
  EXPECT_EQ(s["loose_files"], (nlohmann::json{{"count", 0}, {"images", 0}}));

  // A request over 400 bytes: 397 at most, cut at a character boundary, and "…".
  const std::string request = std::string(396, 'q') + "가나";
  // The request has 402 bytes, and byte 397 would be the first of the three bytes of "가", so the
  // cut moves back to 396.
  s = presets::state(request, f, v);
  EXPECT_EQ(s["request"], std::string(396, 'q') + "…");
  // Exactly 400 bytes still fit, so nothing is cut.
  EXPECT_EQ(presets::state(std::string(400, 'q'), f, v)["request"], std::string(400, 'q'));
  // Invalid UTF-8 in a path goes out replaced.
  f.root = "/bad\xff";
  // The three expected bytes are U+FFFD. Without the replacement, dump() would throw on the
  // invalid byte.
  EXPECT_EQ(presets::state("x", f, v)["scanned"], "/bad\xEF\xBF\xBD");
}

// Masking must reach every path that goes into the state: root, folders, mounts, loose files and
// the target.
TEST(PresetState, MaskedCopies) {
  ScanFacts f;
  f.root = "/home/zb/Downloads";
  f.folders = {{"/home/zb/Games", "game", 1, 1, zelto_fsops::Mode::Move}};
  f.drives = {{"/", 1, 1, true}, {"/media/zb/usb", 1, 1, true}};
  f.loose = {{"/home/zb/Downloads/a.jpg", "image", 1}};
  const auto m = presets::masked(f, "zb");
  EXPECT_EQ(m.root, "/home/{USER}/Downloads");
  EXPECT_EQ(m.folders[0].path, "/home/{USER}/Games");
  EXPECT_EQ(m.drives[1].mount, "/media/{USER}/usb");
  EXPECT_EQ(m.loose[0].path, "/home/{USER}/Downloads/a.jpg");
  presets::Vars v;
  v.target = "/media/zb/usb/Zelto";
  // "zbx" only begins with the user name, so this path must come through unchanged.
  v.library = "/home/zbx/Zelto Library";
  const auto mv = presets::masked(v, "zb");
  EXPECT_EQ(mv.target, zelto_fsops::Path("/media/{USER}/usb/Zelto"));
  EXPECT_EQ(mv.library, zelto_fsops::Path("/home/zbx/Zelto Library"));
  const auto state = presets::state("", m, mv).dump();
  // Looks at the final text as well, where an unmasked component followed by a slash would still
  // show.
  EXPECT_EQ(state.find("zb/"), std::string::npos) << state;
}

}  // namespace
