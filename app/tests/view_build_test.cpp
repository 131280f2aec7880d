// The scan view builder: categories, regions, loose files, cuts and orders of a view,
// and that the view of one tree never depends on the number of threads.
#include "view_fixture.hpp"
#include "zelto_desktop_lib/rules/rules.hpp"
#include "zelto_desktop_lib/view/build.hpp"
#include "zelto_desktop_lib/view/orders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelto_desktop_lib::view {
namespace {

using testing::album;
using testing::Files;
using testing::TreeBuilder;

// Takes the JSON form of the rules through the same decode and normalize steps for each test. It
// is meant for JSON that passes both, since the results are dereferenced right after the checks.
rules::Rules normalized(const std::string& json) {
  auto r = zelto_base::record::decode<rules::Rules>(json);
  EXPECT_TRUE(r.has_value()) << r.error();
  auto n = rules::normalize(std::move(*r));
  EXPECT_TRUE(n.has_value());
  return *n;
}

// The totals for files and errors are fixed at 7 and 1 whatever the tree holds, so only a tree of
// seven files gives a true count. Leaving workers at 0 sets no particular number of threads.
ScanView built(std::string_view root, const std::vector<zelto_scan::DirNode>& nodes,
               const rules::Rules& rules = {}, std::size_t workers = 0) {
  auto v = build_with(root, nodes, WalkTotals{nodes.size(), 7, 1}, rules, nullptr, workers);
  EXPECT_TRUE(v.has_value());
  // EXPECT_TRUE records a failure but does not leave the function, so this return keeps the lines
  // below from reading a missing view.
  if (!v) return {};
  v->scanned_at = 0;  // the clock is the only input a test cannot fix
  return *v;
}

// Comparing two views as text covers each written field and the order of the lists at once, and a
// failing test prints the whole view.
std::string text(const ScanView& v) {
  zelto_base::record::Json j;
  to_json(j, v);
  return zelto_base::record::compact(j);
}

// Null stands for a category without an entry, so tests can check absence as well as presence. The
// pointer is good only as long as v is.
const CategoryView* find(const ScanView& v, std::string_view id) {
  for (const auto& c : v.categories) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// Folder rules, a custom category and loose files of the root: every value of this view
// follows from the rules alone, whatever the judge thinks of the folders.
TEST(ViewBuild, HandWrittenFixture) {
  TreeBuilder t;
  const auto root = t.add("/data", std::nullopt, {{"readme.txt", 100}, {"setup.exe", 1000}});
  // The one folder with a newest time. It must come out in the top entry of work, while Recipes,
  // which has none, shows null.
  const auto projects = t.add("/data/Projects", root, {{"plan.xyz", 500}}, 1700000000);
  // alpha has no rule and follows Projects, which raises the region to 500 + 300 = 800 bytes. The
  // entry still says one file, because files counts the folder's own and not those below.
  t.add("/data/Projects/alpha", projects, {{"a.xyz", 300}});
  t.add("/data/Recipes", root, {{"pasta.xyz", 200}});
  t.add("/data/Empty", root);
  const auto ignored = t.add("/data/Ignored", root, {{"song.mp3", 400}});
  t.add("/data/Ignored/sub", ignored, {{"tune.mp3", 600}});
  // The spelling is uneven on purpose of the check: the path ends in a slash that the node's path
  // lacks, and the keyword's capital is gone in the chip "recipes". Both must still find their
  // folders.
  const auto rules = normalized(R"({
    "custom": [{"id": "u1", "name": " Cooking ", "keywords": ["Recipes"]}],
    "folders": [{"path": "/data/Projects/", "category": "work"}, {"path": "/data/Ignored"}]
  })");

  const ScanView v = built("/data", t.finish(), rules);
  // Root: 1100 own bytes; Projects 800; Recipes 200; Empty 0; Ignored 1000.
  // work = Projects region (800) + the root's text file (100); utility = the root's
  // setup.exe only; u1 = Recipes; Ignored is pinned to no category and counts as other.
  const auto want = zelto_base::record::Json::parse(R"({
    "root": "/data", "total_bytes": 3100, "other_bytes": 1000,
    "dirs": 7, "files": 7, "errors": 1, "scanned_at": 0,
    "categories": [
      {"id": "utility", "bytes": 1000, "folders": 0, "confidence": 1.0, "hint": "move_and_link",
       "chips": [], "top": [], "loose": {"files": 1, "bytes": 1000}},
      {"id": "work", "bytes": 900, "folders": 1, "confidence": 1.0, "hint": "move", "chips": [],
       "top": [{"path": "/data/Projects", "name": "Projects", "bytes": 800, "total_bytes": 800,
                "files": 1, "newest": 1700000000, "state": "confirmed", "share": 1.0}],
       "loose": {"files": 1, "bytes": 100}},
      {"id": "u1", "bytes": 200, "folders": 1, "confidence": 1.0, "hint": "move",
       "chips": ["recipes"],
       "top": [{"path": "/data/Recipes", "name": "Recipes", "bytes": 200, "total_bytes": 200,
                "files": 1, "newest": null, "state": "confirmed", "share": 1.0}],
       "loose": null}
    ],
    "mixed": [],
    "children": [
      {"path": "/data/Ignored", "name": "Ignored", "bytes": 1000, "purpose": null},
      {"path": "/data/Projects", "name": "Projects", "bytes": 800, "purpose": "work"},
      {"path": "/data/Recipes", "name": "Recipes", "bytes": 200, "purpose": "u1"},
      {"path": "/data/Empty", "name": "Empty", "bytes": 0, "purpose": null}
    ],
    "fast": false, "cached": false, "stale": false, "network": false, "updated_at": null,
    "unknown": false
  })");
  // Parsing the expected text and writing it compactly again removes the line breaks and indents
  // of the literal, so only content is compared.
  EXPECT_EQ(text(v), zelto_base::record::compact(want));
}

TEST(ViewBuild, AlbumsFormMusicRegionsWithChipsAndTheRootsTracksAreLoose) {
  TreeBuilder t;
  const auto root = t.add("/home/ann/Music", std::nullopt, {{"single.mp3", 5'000'000}});
  t.add("/home/ann/Music/Small Album", root, album(10'000'000));
  // Each album is ten tracks and a cover of a hundredth of a track: 400,400,000 bytes here against
  // 100,100,000 for the small one, which is added first. Walk order alone would therefore give the
  // wrong first entry.
  t.add("/home/ann/Music/Big Album", root, album(40'000'000));
  const ScanView v = built("/home/ann/Music", t.finish());
  const CategoryView* music = find(v, "music");
  ASSERT_NE(music, nullptr) << text(v);
  EXPECT_EQ(music->hint, "link_only");
  ASSERT_EQ(music->top.size(), 2u);
  EXPECT_EQ(music->folders, 2u);
  EXPECT_EQ(music->top[0].name, "Big Album");  // the larger region first
  EXPECT_NE(music->top[0].state, "unclassified");
  ASSERT_TRUE(music->loose.has_value());
  EXPECT_EQ(music->loose->files, 1u);
  EXPECT_EQ(music->loose->bytes, 5'000'000u);
  EXPECT_FALSE(music->chips.empty());
  // Chips and confidence come from the real classifier, so the test checks their bounds and not
  // exact values.
  EXPECT_LE(music->chips.size(), 5u);
  EXPECT_GT(music->confidence, 0.0f);
  EXPECT_LE(music->confidence, 1.0f);
  EXPECT_EQ(v.children[0].purpose, std::optional<std::string_view>("music"));
}

TEST(ViewBuild, RootWithFilesOnlyCarriesItsOwnCategory) {
  TreeBuilder t;
  t.add("/home/ann/Music/Album", std::nullopt, album(20'000'000));
  const ScanView v = built("/home/ann/Music/Album", t.finish());
  const CategoryView* music = find(v, "music");
  ASSERT_NE(music, nullptr) << text(v);
  ASSERT_EQ(music->top.size(), 1u);
  EXPECT_EQ(music->top[0].path, "/home/ann/Music/Album");
  // With no subfolders the root itself is the region, so its files are not loose. In the test
  // above, the root has subfolders and its single track is loose.
  EXPECT_FALSE(music->loose.has_value());
  EXPECT_TRUE(v.children.empty());
  EXPECT_TRUE(v.mixed.empty());  // the root is never listed as mixed
}

TEST(ViewBuild, FolderRuleMovesAFolderAndItsSubfoldersIntoItsCategory) {
  TreeBuilder t;
  const auto root = t.add("/home/ann", std::nullopt);
  const auto music = t.add("/home/ann/Tunes", root, album(10'000'000));
  t.add("/home/ann/Tunes/Live", music, album(12'000'000));
  const auto nodes = t.finish();
  {
    // Without rules the same nodes give music and no photo. This shows that the change further
    // down comes from the rule and not from the files.
    const ScanView v = built("/home/ann", nodes);
    ASSERT_NE(find(v, "music"), nullptr) << text(v);
    EXPECT_EQ(find(v, "photo"), nullptr);
  }
  const ScanView v =
      built("/home/ann", nodes,
            normalized(R"({"folders":[{"path":"/home/ann/Tunes","category":"photo"}]})"));
  EXPECT_EQ(find(v, "music"), nullptr) << text(v);
  const CategoryView* photo = find(v, "photo");
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->folders, 1u);
  // nodes[1] is Tunes, the second folder added. Its total is 100,100,000 + 120,120,000 =
  // 220,220,000 bytes with Live, which makes no region of its own, so folders stays at 1.
  EXPECT_EQ(photo->bytes, nodes[1].total_bytes);  // Live follows its confirmed parent
  EXPECT_EQ(photo->top[0].state, "confirmed");
  EXPECT_EQ(photo->top[0].share, 1.0f);
  EXPECT_EQ(photo->confidence, 1.0f);
  EXPECT_TRUE(photo->chips.empty());  // confirmed regions bring no evidence chips
}

TEST(ViewBuild, FileSystemRootLeavesProgramsOut) {
  for (const std::string root : {"/", "/opt"}) {
    TreeBuilder t;
    const auto r = t.add(root, std::nullopt, {{"setup.exe", 1000}, {"notes.txt", 10}});
    // The root path already ends in a slash, and adding "/sub" to it would give "//sub".
    t.add(root == "/" ? "/sub" : root + "/sub", r);
    const ScanView v = built(root, t.finish());
    // Both roots hold the same two files. Only under "/" does setup.exe bring no utility entry,
    // while notes.txt gives work in both runs, so loose files as such are still counted there.
    EXPECT_EQ(find(v, "utility") != nullptr, root != "/") << root << " " << text(v);
    ASSERT_NE(find(v, "work"), nullptr);
  }
}

TEST(ViewBuild, CutsTopAndChildrenButCountEverything) {
  TreeBuilder t;
  const auto root = t.add("/r", std::nullopt);
  // Folder fN holds 100 + N bytes, so no two sizes are equal and the cuts below have exactly one
  // right answer.
  for (int i = 0; i < 310; ++i) t.add("/r/f" + std::to_string(i), root, {{"x.xyz", 100u + i}});
  std::string rules = R"({"folders":[)";
  // Rules cover f0 to f29, the thirty smallest folders. The 24 largest of them are f29 down to f6,
  // while folders still reports 30.
  for (int i = 0; i < 30; ++i) {
    rules += std::string(i ? "," : "") + R"({"path":"/r/f)" + std::to_string(i) +
             R"(","category":"cad"})";
  }
  rules += "]}";
  const ScanView v = built("/r", t.finish(), normalized(rules));
  const CategoryView* cad = find(v, "cad");
  ASSERT_NE(cad, nullptr);
  EXPECT_EQ(cad->folders, 30u);
  ASSERT_EQ(cad->top.size(), 24u);
  EXPECT_EQ(cad->top[0].path, "/r/f29");  // largest region first
  EXPECT_EQ(cad->top[23].path, "/r/f6");
  ASSERT_EQ(v.children.size(), 300u);
  EXPECT_EQ(v.children[0].path, "/r/f309");
  // Of 310 children the 300 largest stay, f309 down to f10. The ten that are cut still count in
  // total_bytes, which is 31,000 + 47,895 = 78,895.
  EXPECT_EQ(v.children[299].path, "/r/f10");
  std::uint64_t all = 0;
  for (int i = 0; i < 310; ++i) all += 100u + i;
  EXPECT_EQ(v.total_bytes, all);
}

TEST(ViewBuild, CustomKeywordBeatsTheJudgeAndSubfoldersFollow) {
  TreeBuilder t;
  const auto root = t.add("/home/ann", std::nullopt);
  const auto band = t.add("/home/ann/Band Practice", root, album(10'000'000));
  // "Take 2" does not contain the keyword and holds an album like its parent. It must follow the
  // parent into u3, otherwise a music entry would appear or folders would be 2.
  t.add("/home/ann/Band Practice/Take 2", band, album(10'000'000));
  const ScanView v =
      built("/home/ann", t.finish(),
            normalized(R"({"custom":[{"id":"u3","name":"Band","keywords":["band"]}]})"));
  EXPECT_EQ(find(v, "music"), nullptr) << text(v);
  const CategoryView* band_view = find(v, "u3");
  ASSERT_NE(band_view, nullptr);
  EXPECT_EQ(band_view->folders, 1u);
  EXPECT_EQ(band_view->chips, (std::vector<std::string>{"band"}));
  EXPECT_EQ(band_view->hint, "move");
}

// One level of 5,000 folders: large enough for several parallel batches.
std::vector<zelto_scan::DirNode> wide_tree() {
  TreeBuilder t;
  const auto root = t.add("/w", std::nullopt, {{"a.mp3", 1}});
  const std::vector<Files> kinds = {
      album(1'000'000),
      {{"main.cpp", 900}, {"util.hpp", 300}, {"CMakeLists.txt", 100}},
      {{"IMG_1.JPG", 3'000'000}, {"IMG_2.JPG", 2'000'000}},
      {{"report.docx", 50'000}, {"budget.xlsx", 20'000}},
      {{"game.exe", 9'000'000}, {"steam_api64.dll", 200'000}},
      {},
      {{"clip.mp4", 80'000'000}, {"song.mp3", 4'000'000}, {"doc.pdf", 100}},
  };
  for (std::size_t i = 0; i < 5000; ++i) {
    // A copy, because the sizes are changed per folder while kinds must stay as it is for the
    // inner folders.
    Files f = kinds[i % kinds.size()];
    // Adding i gives folders of the same kind different sizes. The empty kind has no file to
    // change, so 714 folders stay at 0 bytes and tie, which puts the order of equals to the test
    // as well.
    for (auto& [name, size] : f) size += i;
    const auto c = t.add("/w/folder " + std::to_string(i), root, f);
    // Every 97th folder gets a child of the next kind, 52 in all, so the tree has a second level.
    // With the root it comes to 1 + 5000 + 52 = 5053 nodes.
    if (i % 97 == 0)
      t.add("/w/folder " + std::to_string(i) + "/inner", c, kinds[(i + 1) % kinds.size()]);
  }
  return t.finish();
}

TEST(ViewBuild, SameTreeGivesTheSameViewWhateverTheThreads) {
  const auto nodes = wide_tree();
  const auto rules = normalized(R"({"custom":[{"id":"u1","name":"Seven","keywords":["7"]}]})");
  const std::string first = text(built("/w", nodes, rules));
  // Repeats the run with the default workers, since an order that depends on thread timing may not
  // show in a single comparison. The two lines below set the number of workers to 1 and 3.
  for (int run = 0; run < 5; ++run) EXPECT_EQ(text(built("/w", nodes, rules)), first) << run;
  EXPECT_EQ(text(built("/w", nodes, rules, 1)), first);
  EXPECT_EQ(text(built("/w", nodes, rules, 3)), first);
  // Guards the comparisons above: views that all came out empty would be equal too.
  EXPECT_GT(first.size(), 1000u);
}

TEST(ViewBuild, ProgressEndsWithEveryFolderJudged) {
  const auto nodes = wide_tree();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  // The callback appends to a plain vector without a lock, so the test relies on build_with making
  // its calls one at a time.
  auto v = build_with("/w", nodes, {}, {},
                      [&](std::uint64_t d, std::uint64_t t) { calls.emplace_back(d, t); });
  ASSERT_TRUE(v.has_value());
  ASSERT_FALSE(calls.empty());
  const std::pair<std::uint64_t, std::uint64_t> last{nodes.size(), nodes.size()};
  EXPECT_EQ(calls.back(), last);
  // Strictly greater rules out a repeated count as well as one that goes back, so batches
  // finishing out of order must not show in the reports.
  for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_GT(calls[i].first, calls[i - 1].first);
}

TEST(ViewBuild, EmptyAndDamagedTreesGiveAViewNotACrash) {
  // No nodes at all, not even a root: the answer is a view with zero bytes and not an error.
  auto empty = build("/x", {}, {}, {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->total_bytes, 0u);
  EXPECT_TRUE(empty->categories.empty());

  TreeBuilder t;
  const auto root = t.add("/x", std::nullopt);
  t.add("/x/a", root, album(1000));
  auto nodes = t.finish();
  // There are only two nodes, so index 7 lies past the end, and the next line makes the root point
  // forwards. The test asks only that a view comes back and says nothing of its content.
  nodes[1].parent = 7;  // a parent that does not exist
  nodes[0].parent = 1;  // and a root that names a later folder
  auto v = build("/x", nodes, {}, {});
  ASSERT_TRUE(v.has_value());

  // Depths that do not grow downwards: a whole level reads verdicts not yet made, the
  // same way whatever the threads.
  auto flat = wide_tree();
  for (auto& n : flat) n.depth = 0;
  EXPECT_EQ(text(built("/w", flat, {}, 1)), text(built("/w", flat, {}, 8)));
}

TEST(ViewOrders, ScoresByTotalOrderThenName) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<std::pair<std::string, float>> s = {{"abc", 1.0f}, {"ab", 1.0f},    {"a", 2.0f},
                                                  {"B", 2.0f},   {"neg0", -0.0f}, {"pos0", 0.0f},
                                                  {"inf", inf},  {"nan", nan},    {"minus", -1.0f}};
  // The float operators would not do for this order: NaN compares false with everything and -0.0
  // equals 0.0. Here NaN comes before infinity and 0.0 before -0.0. Equal scores go by name in
  // byte order, so "B" precedes "a", and "ab" precedes the longer "abc".
  sort_scores(s);
  std::vector<std::string> names;
  for (const auto& [n, v] : s) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"nan", "inf", "B", "a", "ab", "abc", "pos0", "neg0",
                                             "minus"}));
}

TEST(ViewOrders, AmountsAreUnsignedAndTiesKeepPositions) {
  // As a signed number 1 << 63 would be negative and come last; it must come first. The two fives
  // sit at positions 1 and 3 and the zeros at 0 and 4, and each pair keeps that order.
  std::vector<std::uint64_t> amount = {0, 5, 1ull << 63, 5, 0};
  std::vector<std::size_t> pos = {0, 1, 2, 3, 4};
  sort_by_amount(pos, amount);
  EXPECT_EQ(pos, (std::vector<std::size_t>{2, 1, 3, 0, 4}));

  std::vector<CategoryView> cats(3);
  cats[0].id = "work";
  cats[1].id = "system";
  cats[2].id = "u1";
  for (auto& c : cats) c.bytes = 10;
  // The three tie at 10 bytes and stay as they were entered. Ordering ties by id would move system
  // ahead of work.
  sort_categories_by_size(cats);
  EXPECT_EQ(cats[0].id, "work");
  EXPECT_EQ(cats[1].id, "system");
  EXPECT_EQ(cats[2].id, "u1");
}

// Time stands still until a test writes t, so the throttle can be checked to the millisecond
// without waiting.
class FakeClock final : public progress::Clock {
 public:
  progress::Instant now() const override { return t; }
  progress::Instant t{};
};

// Keeps each event as its name, a space and the payload. The ordered JSON type writes keys in the
// order they were inserted, so whole strings can be compared.
class Recorder final : public EventSink {
 public:
  void emit(std::string_view event, const nlohmann::ordered_json& payload) override {
    seen.push_back(std::string(event) + " " + payload.dump());
  }
  std::vector<std::string> seen;
};

TEST(ViewPhase, ThrottledButAlwaysSendsTheLastCount) {
  auto app = std::make_shared<AppHandle>();
  auto rec = std::make_shared<Recorder>();
  app->events = rec;
  FakeClock clock;
  clock.t = progress::Instant(std::chrono::seconds(100));
  PhaseProgress p(*app, clock);
  // start reports a count of 0 at once, and the throttle measures from there. The call below comes
  // 0 ms later and is dropped, the one for 4096 comes after 100 ms and passes.
  p.start(5000);
  p(2048, 5000);  // too soon
  clock.t += std::chrono::milliseconds(100);
  p(4096, 5000);
  clock.t += std::chrono::milliseconds(10);
  // Only 10 ms have passed since the last event, so this one gets through because done equals
  // total and not because of the time.
  p(5000, 5000);  // the last count goes out at once
  // The clock now reads 99.11 s, earlier than the last event. Of the four counts reported after
  // start, two are sent, which with the opening 0 makes the three events below.
  clock.t -= std::chrono::seconds(1);
  p(5000, 5000);  // a clock that went back sends nothing
  EXPECT_EQ(rec->seen, (std::vector<std::string>{
                           R"(scan-phase {"phase":"classify","done":0,"total":5000})",
                           R"(scan-phase {"phase":"classify","done":4096,"total":5000})",
                           R"(scan-phase {"phase":"classify","done":5000,"total":5000})"}));
}

TEST(ViewPhase, TheScanCommandsFormReportsTheWholePass) {
  auto app = std::make_shared<AppHandle>();
  auto rec = std::make_shared<Recorder>();
  app->events = rec;
  const auto nodes = wide_tree();
  PhaseProgress phase(*app);
  phase.start(nodes.size());
  // std::ref passes on the very object that sent the start event, where a plain argument would
  // hand over a copy with its own state.
  ASSERT_TRUE(build_with("/w", nodes, {}, {}, std::ref(phase)).has_value());
  // This phase runs without a fake clock, so how many counts get through between the first and the
  // last depends on the speed of the machine. Only the two ends are checked exactly.
  ASSERT_GE(rec->seen.size(), 2u);
  const std::string total = std::to_string(nodes.size());
  EXPECT_EQ(rec->seen.front(), R"(scan-phase {"phase":"classify","done":0,"total":)" + total + "}");
  EXPECT_EQ(rec->seen.back(),
            R"(scan-phase {"phase":"classify","done":)" + total + R"(,"total":)" + total + "}");
}

}  // namespace
}  // namespace zelto_desktop_lib::view
