// Whole-drive views merged into the one scope of an all-drives AI request, and which cached
// roots count as whole drives.
#include "zelto_desktop_lib/ai/ask_scope.hpp"
#include "zelto_desktop_lib/cache/upkeep.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/view/merge.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zelto_desktop_lib {
namespace {

using view::CategoryView;
using view::FolderView;
using view::ScanView;

// total_bytes is twice bytes, so sorting rows by either figure gives the same order. The tests
// tell rows apart by path; name, files and state keep their defaults.
FolderView row(std::string path, std::uint64_t bytes) {
  FolderView f;
  f.path = std::move(path);
  f.bytes = bytes;
  f.total_bytes = bytes * 2;
  return f;
}

// folders is fixed at 1, so the folder count of a merged category equals the number of drives that
// had it. loose stays unset; a test that needs it assigns it afterwards.
CategoryView category(std::string_view id, std::uint64_t bytes, float confidence,
                      std::string_view hint, std::vector<std::string> chips = {},
                      std::vector<FolderView> top = {}) {
  CategoryView c;
  c.id = id;
  c.bytes = bytes;
  c.folders = 1;
  c.confidence = confidence;
  c.hint = hint;
  c.chips = std::move(chips);
  c.top = std::move(top);
  return c;
}

// The fixed totals make sums easy to read: two drives must give 2000 bytes, 10 dirs and 14 files.
// fast, cached, unknown and updated_at are set to the opposite of what the merged view must hold,
// so copying the first drive's values through would fail the test.
ScanView drive(std::string root, std::vector<CategoryView> categories, std::uint64_t at = 100) {
  ScanView v;
  v.root = std::move(root);
  v.total_bytes = 1000;
  v.other_bytes = 10;
  v.dirs = 5;
  v.files = 7;
  v.errors = 1;
  v.scanned_at = at;
  v.fast = true;
  v.cached = false;
  v.unknown = true;
  v.updated_at = 5;
  v.categories = std::move(categories);
  return v;
}

constexpr std::uint64_t kGB = 1000000000;

TEST(ViewMerge, SumsAndWeights) {
  // The two scan times and the two "work" categories differ on purpose, so that taking the oldest
  // time, weighting the confidence and choosing the hint each have a visible result.
  const auto m = view::merge({drive("/R1", {category("work", 10 * kGB, 0.8F, "move")}, 300),
                              drive("/R2",
                                    {category("work", 30 * kGB, 0.4F, "copy_verify"),
                                     category("photo", 50 * kGB, 0.9F, "copy_verify")},
                                    200)});
  ASSERT_EQ(m.categories.size(), 2U);
  // Largest first; the photo category came only from the second drive and stays as it was.
  EXPECT_EQ(m.categories[0].id, "photo");
  EXPECT_EQ(m.categories[0].bytes, 50 * kGB);
  EXPECT_FLOAT_EQ(m.categories[0].confidence, 0.9F);
  const auto& work = m.categories[1];
  EXPECT_EQ(work.bytes, 40 * kGB);
  // Weighted by bytes: (10 * 0.8 + 30 * 0.4) / 40 = 0.5. A plain mean would give 0.6.
  EXPECT_FLOAT_EQ(work.confidence, 0.5F);
  // The second drive's hint wins because its 30 GB outweigh the 10 GB merged before it.
  EXPECT_EQ(work.hint, "copy_verify");
  EXPECT_EQ(work.folders, 2U);

  EXPECT_EQ(m.root, "/R1 + /R2");
  // The merged view has one child per drive, in input order. A child's size is the drive's
  // total_bytes, not the sum of its categories, and its name repeats the root path.
  ASSERT_EQ(m.children.size(), 2U);
  EXPECT_EQ(m.children[0].path, "/R1");
  EXPECT_EQ(m.children[0].name, "/R1");
  EXPECT_EQ(m.children[0].bytes, 1000U);
  EXPECT_EQ(m.children[1].path, "/R2");
  EXPECT_EQ(m.children[1].purpose, std::nullopt);
  EXPECT_EQ(m.scanned_at, 200U);  // the older drive's
  EXPECT_EQ(m.total_bytes, 2000U);
  EXPECT_EQ(m.other_bytes, 20U);
  EXPECT_EQ(m.dirs, 10U);
  EXPECT_EQ(m.files, 14U);
  EXPECT_EQ(m.errors, 2U);
  // The merged view reports itself as cached although both inputs say false, and drops their fast,
  // unknown and updated_at values.
  EXPECT_TRUE(m.cached);
  EXPECT_FALSE(m.fast);
  EXPECT_FALSE(m.unknown);
  EXPECT_FALSE(m.stale);
  EXPECT_EQ(m.updated_at, std::nullopt);
}

TEST(ViewMerge, HintsLooseAndFlags) {
  // The comparison is with the running sum, not with the largest single side. For {10, 8, 15} the
  // third drive's 15 is below 10 + 8 = 18, so "h0" stays; with 19 it is above 18 and "h2" takes
  // over. An equal size, zero included, keeps the earlier hint.
  struct Case {
    std::vector<std::uint64_t> bytes;
    std::string_view hint;  // of the merged "game" category
  };
  // The hint changes only to a side larger than all merged before it.
  const std::vector<Case> cases = {
      {{10, 8, 15}, "h0"}, {{10, 8, 19}, "h2"}, {{10, 10}, "h0"}, {{0, 0}, "h0"}, {{1, 2}, "h1"},
  };
  const std::vector<std::string_view> hints = {"h0", "h1", "h2"};
  for (const auto& c : cases) {
    std::vector<ScanView> views;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      // Drive i carries hint i, so the hint that comes out tells which drive won. A case can list
      // at most three sizes, one for each entry in hints.
      views.push_back(
          drive("/d" + std::to_string(i), {category("game", c.bytes[i], 0.5F, hints[i])}));
    }
    const auto m = view::merge(views);
    EXPECT_EQ(m.categories[0].hint, c.hint) << c.bytes.size() << " " << c.bytes.back();
  }
  // No bytes on either side: the confidence stays the first one's.
  auto m = view::merge({drive("/a", {category("game", 0, 0.25F, "x")}),
                        drive("/b", {category("game", 0, 0.75F, "y")})});
  // Weighting by bytes would divide zero by zero here, so this case needs its own rule.
  EXPECT_FLOAT_EQ(m.categories[0].confidence, 0.25F);

  auto a = drive("/a", {category("music", 1, 1, "m")});
  auto b = drive("/b", {category("music", 1, 1, "m")});
  // One drive alone has loose files, and the merge must carry them over whichever side it is on.
  // The swapped order further down checks the other direction, and two drives without any must
  // leave the member empty rather than filled with zeros.
  b.categories[0].loose = view::LooseView{3, 30};
  b.stale = true;
  b.network = true;
  m = view::merge({a, b});
  ASSERT_TRUE(m.categories[0].loose.has_value());
  EXPECT_EQ(m.categories[0].loose->files, 3U);
  EXPECT_EQ(m.categories[0].loose->bytes, 30U);
  // One stale or network drive is enough to set the flag on the merged view.
  EXPECT_TRUE(m.stale);
  EXPECT_TRUE(m.network);
  EXPECT_FALSE(view::merge({b, a}).categories[0].loose == std::nullopt);
  EXPECT_FALSE(view::merge({a, a}).categories[0].loose.has_value());
}

TEST(ViewMerge, ChipsTopAndMixedCuts) {
  auto one = drive("/a", {category("work", 5, 1, "m", {"a", "b"},
                                   {row("/a/1", 9), row("/a/2", 4), row("/a/3", 4)})});
  auto two = drive("/b", {category("work", 5, 1, "m", {"b", "c", "d", "e", "f", "g"},
                                   {row("/b/1", 4), row("/b/2", 8), row("/b/3", 1)})});
  one.mixed = {row("/a/m1", 1), row("/a/m2", 5)};
  two.mixed = {row("/b/m1", 5), row("/b/m2", 3), row("/b/m3", 9)};
  const auto m = view::merge({one, two});
  const auto& work = m.categories[0];
  // Chips are joined in the order first met, without repeats, and cut at six: "b" is kept once and
  // "g", the seventh, falls off.
  EXPECT_EQ(work.chips, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  // Top: the longest input list's length (3), largest first, equal sizes in drive order.
  std::vector<std::string> top;
  for (const auto& f : work.top) top.push_back(f.path);
  // The sizes are 9, 4, 4 and 4, 8, 1. After 9 and 8, three rows of 4 compete for the last place
  // and the first drive's earliest one gets it.
  EXPECT_EQ(top, (std::vector<std::string>{"/a/1", "/b/2", "/a/2"}));
  std::vector<std::string> mixed;
  for (const auto& f : m.mixed) mixed.push_back(f.path);
  // The mixed rows follow the same rule with lists of unequal length, 2 and 3, so three remain: 9,
  // then the two of size 5 in drive order.
  EXPECT_EQ(mixed, (std::vector<std::string>{"/b/m3", "/a/m2", "/b/m1"}));

  // Categories of equal size keep the order they were first met in.
  const auto ties =
      view::merge({drive("/a", {category("dev", 5, 1, "m")}),
                   drive("/b", {category("cad", 5, 1, "m"), category("dev", 0, 1, "m")})});
  // "dev" totals 5 + 0 and ties with "cad" at 5; it was met first, on "/a".
  EXPECT_EQ(ties.categories[0].id, "dev");
  EXPECT_EQ(ties.categories[1].id, "cad");
}

TEST(DriveRoots, TopOrAVolumeMount) {
  using zelto_scan::volumes::Volume;
  const std::vector<Volume> volumes = {{"/", "root", "ext4", 1, 1, {}},
                                       {"/media/usb", "USB", "vfat", 1, 1, {}}};
  struct Case {
    const char* root;
    bool drive;
  };
  // An empty root counts as the top and a closing slash is ignored. Case matters even for a vfat
  // mount, and a folder above or below a mount point is no drive.
  const std::vector<Case> cases = {
      {"/", true},           {"", true},
      {"/media/usb", true},  {"/media/usb/", true},
      {"/media/USB", false}, {"/media/usb/x", false},
      {"/media", false},     {"/home/me", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_drive_root(c.root, volumes), c.drive) << c.root;
}

TEST(AskScopeAll, NeedsTwoDrives) {
  char tmpl[] = "/tmp/zelto-merge-XXXXXX";
  // mkdtemp writes the generated name into tmpl, which is why that is a writable array and not a
  // pointer to a literal.
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  {
    // The inner block ends the state's life before its folder is removed below.
    AppState state(dir);
    auto none = ask_scope(state, true);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().code, "ai-all-needs-drives");
    EXPECT_EQ(none.error().detail, "");

    // One whole-drive scan in the cache is still too few.
    ScanView root = drive("/", {});
    root.scanned_at = state.now_seconds();
    ASSERT_TRUE(state.cache.lock()->put({}, 4, root).has_value());
    EXPECT_EQ(cached_drive_views(state).size(), 1U);
    auto one = ask_scope(state, true);
    ASSERT_FALSE(one.has_value());
    EXPECT_EQ(one.error().code, "ai-all-needs-drives");

    // Without the all-drives flag the same state gives another error: the cached scan of "/" does
    // not stand in for an open view, and the test sets none.
    auto open = ask_scope(state, false);
    ASSERT_FALSE(open.has_value());
    EXPECT_EQ(open.error().code, "scan-needed");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelto_desktop_lib
