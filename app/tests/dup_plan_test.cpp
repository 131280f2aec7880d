/*
 * Checks the planning of duplicate removals against real files in a temporary folder, part of
 * which serves as HOME. A test writes files, names in picks what to keep and what to remove, and
 * calls build_plan through the Fixture, which passes in the state and a sink that records progress
 * events. The reply carries a preview with the planned operations, or a count of skipped copies
 * and no preview; otherwise the call fails with an error code. Planning only describes moves and
 * links: execute carries them out and undo_now takes them back, both on the state the plan was
 * built with.
 */
#include "zelto_desktop_lib/dup/plan.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/dup/find.hpp"
#include "zelto_desktop_lib/dup/hold_paths.hpp"
#include "zelto_desktop_lib/plans/run.hpp"

#include <zelto_base/record.hpp>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>

namespace zelto_desktop_lib {
namespace {

namespace fs = std::filesystem;
using zelto_base::record::compact;
using zelto_dup::DupPick;
using zelto_dup::DupPlanInput;
using zelto_dup::PickKind;
using zelto_fsops::Mode;
using zelto_fsops::Relocate;
using zelto_fsops::ReplaceWithLink;
using zelto_i18n::Locale;

// Every event; optionally cancels the duplicate jobs at the first "verify" notice.
struct Recorder final : EventSink {
  // Both emit and count take this lock, so sent cannot change while it is being counted.
  std::mutex mu;
  std::vector<std::string> sent;
  AppState* cancel_on_verify = nullptr;
  void emit(std::string_view event, const nlohmann::ordered_json& payload) override {
    std::lock_guard lock(mu);
    // Name and JSON become one string, so a single prefix can match both. Prefixes that include
    // the stage need it to be the first key, which works because ordered_json keeps insertion
    // order.
    sent.push_back(std::string(event) + " " + compact(payload));
    // A payload without a stage yields an empty string here. The lock is still held and std::mutex
    // is not recursive, so cancel_dup must not lead back into emit on this thread.
    if (cancel_on_verify != nullptr && payload.value("stage", "") == "verify") {
      cancel_on_verify->cancel_dup();
    }
  }
  std::size_t count(std::string_view prefix) {
    std::lock_guard lock(mu);
    return std::count_if(sent.begin(), sent.end(),
                         [&](const auto& s) { return s.starts_with(prefix); });
  }
};

void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Bytes that do not repeat within a file.
std::string payload(std::size_t n) {
  std::string out(n, '\0');
  // The seed is fixed, so equal lengths give equal bytes. Arithmetic wraps at 32 bits, and the top
  // byte is used because the low bits of such a generator repeat quickly. The first step gives x =
  // 3554416254 and so the byte 0xD3.
  std::uint32_t x = 12345;
  for (auto& c : out) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

struct Fixture {
  fs::path tmp = [] {
    char tmpl[] = "/tmp/zelto-dup-plan-XXXXXX";
    return fs::path(::mkdtemp(tmpl));
  }();
  // Members are built in declaration order, so tmp has to stay above the members derived from it:
  // w, home and state.
  fs::path w = tmp / "w";
  fs::path home = tmp / "home";
  std::optional<std::string> old_home;
  AppState state{tmp / "data"};
  std::shared_ptr<Recorder> events = std::make_shared<Recorder>();
  AppHandle app;
  progress::AppSlot slot;

  Fixture() {
    // A later setenv may invalidate the pointer from getenv, so the old value is copied first. It
    // stays empty when HOME was not set.
    if (const char* h = std::getenv("HOME")) old_home = h;
    ::setenv("HOME", home.c_str(), 1);
    fs::create_directories(home);
    app.events = events;
    // The slot receives a copy of app, so events has to be assigned before this line or the copy
    // would lack the recorder.
    slot.set(std::make_shared<AppHandle>(app));
  }
  ~Fixture() {
    if (old_home) ::setenv("HOME", old_home->c_str(), 1);
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing filesystem_error, which
    // must not leave a destructor.
    fs::remove_all(tmp, ec);
  }
  std::expected<dup::PlanReply, ApiError> plan(const DupPlanInput& in) {
    // The locale is fixed because the tests compare summary texts literally.
    return dup::build_plan(state, app, in, Locale::English);
  }
  std::string held(const std::string& batch, const fs::path& item) const {
    // The parent path goes through origin_name to become one folder name, in the way a/b:c becomes
    // a_b_c. Items with the same file name from different parents can thus share a batch.
    return (home / "Zelto Holding" / "duplicates" / batch /
            dup::origin_name(item.parent_path().string()) / item.filename())
        .string();
  }
};

DupPick files(const fs::path& keep, std::vector<fs::path> remove) {
  DupPick p{PickKind::File, keep.string(), {}};
  for (const auto& r : remove) p.remove.push_back(r.string());
  return p;
}
DupPick folders(const fs::path& keep, std::vector<fs::path> remove) {
  DupPick p = files(keep, std::move(remove));
  p.kind = PickKind::Folder;
  return p;
}

// The number after the day counts seconds since midnight UTC: 13 h and 5 s give 13 * 3600 + 5 =
// 46805, and 86399 is the last second of a day. A time before 1970 is clamped to the epoch.
TEST(DupPlan, DateStampIsTheUtcDayAndItsSeconds) {
  using namespace std::chrono;
  const struct {
    sys_seconds at;
    const char* want;
  } cases[] = {
      {sys_days{1970y / 1 / 1}, "1970-01-01-0"},
      {sys_days{1969y / 12 / 31} + 23h, "1970-01-01-0"},
      {sys_days{2024y / 2 / 29} + 13h + 5s, "2024-02-29-46805"},
      {sys_days{2026y / 12 / 31} + 86399s, "2026-12-31-86399"},
      {sys_days{2100y / 3 / 1} + 60s, "2100-03-01-60"},
  };
  for (const auto& c : cases) EXPECT_EQ(dup::date_stamp(c.at), c.want) << c.want;
}

// A path is apart only if it neither equals, contains nor lies inside one of the others. So /a
// fails because it contains /a/b, while /a/bc passes although it starts with the same bytes.
// Trailing slashes are ignored, letter case is not, and an empty list leaves any path apart.
TEST(DupPlan, ApartComparesWholeComponentsByKey) {
  const std::vector<std::string> others{"/a/b", "/c/"};
  const struct {
    const char* path;
    bool apart;
  } cases[] = {{"/a/b", false}, {"/a/b/", false}, {"/a/b/x", false}, {"/a", false},
               {"/c", false},   {"/a/bc", true},  {"/a/c", true},    {"/A/b", true}};
  for (const auto& c : cases) EXPECT_EQ(dup::apart(c.path, others), c.apart) << c.path;
  EXPECT_TRUE(dup::apart("/x", {}));
}

TEST(DupPlan, AsLinkTurnsOnlyMovesOfKnownRemovals) {
  // Maps a removed path to the copy kept in its place. The link takes src and hold from the move
  // and its target from this map; a move whose source has no entry comes back unchanged.
  const std::unordered_map<std::string, std::string> kept{{"/b/x", "/a/x"}};
  const zelto_fsops::Op move = Relocate{Mode::Move, "/b/x", "/h/x"};
  const auto link = dup::as_link(move, kept);
  ASSERT_TRUE(std::holds_alternative<ReplaceWithLink>(link));
  const auto& r = std::get<ReplaceWithLink>(link);
  EXPECT_EQ(r.src, "/b/x");
  EXPECT_EQ(r.hold, "/h/x");
  EXPECT_EQ(r.target, "/a/x");
  const zelto_fsops::Op other = Relocate{Mode::Move, "/c/x", "/h/c"};
  EXPECT_TRUE(std::holds_alternative<Relocate>(dup::as_link(other, kept)));
}

// The three copies of the issue: one kept, an equal one and one changed at byte 1,000,000.
struct Three : Fixture {
  fs::path one = w / "one.bin";
  fs::path two = w / "two.bin";
  fs::path three = w / "three.bin";
  // 3 MiB: the search samples 256 KiB at 0, 1441792 and 2883584, so the change at byte
  // 1,000,000 is seen only by the plan's full verification.
  std::string bytes = payload(3 << 20);
  Three() {
    write(one, bytes);
    write(three, bytes);
    std::string changed = bytes;
    // XOR with a nonzero value is sure to change the byte, and the size stays the same. The offset
    // lies between the first sample, which ends at 262144, and the second, which starts at
    // 1441792.
    changed[1000000] ^= 0x5a;
    write(two, changed);
  }
  DupPlanInput input(bool link) const { return {{files(one, {three, two})}, {}, link}; }
};

TEST(DupPlan, HoldsTheVerifiedCopyAndSkipsTheChangedOne) {
  Three f;
  auto found = dup_find(f.state, f.app, {f.w.string(), 1});
  ASSERT_TRUE(found) << found.error().detail;
  ASSERT_EQ(found->groups.size(), 1u);
  // The changed copy differs only between the sampled windows: read in full, it is left out.
  EXPECT_EQ(found->groups[0].copies.size(), 2u);
  auto r = f.plan(f.input(false));
  ASSERT_TRUE(r) << r.error().detail;
  EXPECT_EQ(r->skipped, 1u);
  EXPECT_EQ(r->summary, "Move 1 items to the holding folder");
  ASSERT_TRUE(r->preview);
  const auto& view = *r->preview;
  ASSERT_EQ(view.plan.ops.size(), 1u);
  const auto& move = std::get<Relocate>(view.plan.ops[0]);
  EXPECT_EQ(move.mode, Mode::Move);
  EXPECT_EQ(move.src, f.three);
  // The match results point into this string, so it needs a name and must outlive m.
  const std::string dst = move.dst.string();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(dst, m, std::regex(".*/duplicates/(\\d{4}-\\d\\d-\\d\\d-\\d+)/.*")))
      << dst;
  // The batch name depends on the clock, so it is taken from the planned path and the rest of the
  // path is checked around it.
  EXPECT_EQ(dst, f.held(m[1], f.three));
  EXPECT_TRUE(view.issues.empty());
  // Only the one verified copy counts, so the total is 3145728 bytes rather than the size of all
  // three files.
  EXPECT_EQ(view.total_bytes, f.bytes.size());
  EXPECT_TRUE(view.plan.plan_id.starts_with("pln_"));
  EXPECT_EQ(f.events->count("work-progress {\"stage\":\"check\""), 1u);
  EXPECT_GE(f.events->count("dup-progress {\"stage\":\"verify\""), 1u);
  // Nothing on disk changed.
  EXPECT_EQ(read(f.three), f.bytes);
  // The holding folder must not appear before a plan is executed.
  EXPECT_FALSE(fs::exists(f.home / "Zelto Holding"));

  auto linked = f.plan(f.input(true));
  ASSERT_TRUE(linked) << linked.error().detail;
  ASSERT_EQ(linked->preview->plan.ops.size(), 1u);
  const auto& link = std::get<ReplaceWithLink>(linked->preview->plan.ops[0]);
  EXPECT_EQ(link.src, f.three);
  EXPECT_EQ(link.target, f.one);
  EXPECT_TRUE(link.hold.string().starts_with((f.home / "Zelto Holding/duplicates/").string()));
}

TEST(DupPlan, RunAndUndoGiveTheFolderBackByteForByte) {
  for (const bool link : {false, true}) {
    // A new set of files for each round, so the link round does not depend on what the move round
    // left behind.
    Three f;
    auto r = f.plan(f.input(link));
    ASSERT_TRUE(r) << r.error().detail;
    const auto& plan = r->preview->plan;
    ASSERT_EQ(execute(f.state, plan, f.slot).value(), 1u);
    if (link) {
      ASSERT_TRUE(fs::is_symlink(f.three));
      EXPECT_EQ(fs::read_symlink(f.three), f.one);
    } else {
      // symlink_status does not follow links, so a dangling link left in this place would also
      // fail the check.
      EXPECT_FALSE(fs::exists(fs::symlink_status(f.three)));
    }
    EXPECT_EQ(undo_now(f.state, plan.plan_id, f.slot).value(), 1u);
    // This has to be checked apart from the contents: reading through a leftover link would return
    // the kept file's bytes, which are the same.
    EXPECT_FALSE(fs::is_symlink(f.three));
    EXPECT_EQ(read(f.three), f.bytes) << link;
    EXPECT_EQ(read(f.one), f.bytes);
  }
}

TEST(DupPlan, KeptCopiesMustStayClearOfEverythingSetAside) {
  Fixture f;
  write(f.w / "p/a/f.bin", "x");
  write(f.w / "p/a/sub/f.bin", "x");
  write(f.w / "q/a/f.bin", "x");
  write(f.w / "q/a/sub/f.bin", "x");
  fs::create_directories(f.w / "node_modules");
  write(f.w / "node_modules/k/f.bin", "x");
  write(f.w / "n/k/f.bin", "x");
  // plink/a and p/a are one folder under two spellings, so comparing the path texts alone would
  // miss that the kept copy is also the removal.
  fs::create_directory_symlink(f.w / "p", f.w / "plink");
  const auto P = f.w / "p/a";
  const auto Q = f.w / "q/a";
  // One bad pick refuses the whole plan, and the error names the kept path as the caller wrote it,
  // even when it runs through a link. For crossed picks it is the keep of the first pick. P / ""
  // adds a trailing slash, which must not hide that both paths are the same.
  const struct {
    const char* what;
    DupPlanInput input;
    fs::path keep;
  } cases[] = {
      {"keep inside a removal", {{folders(P / "sub", {P})}, {}, false}, P / "sub"},
      {"removal inside the keep", {{folders(P, {P / "sub"})}, {}, false}, P},
      {"keep is a removal", {{folders(P, {P / ""})}, {}, false}, P},
      {"crossed picks", {{folders(P, {Q}), folders(Q, {P})}, {}, false}, P},
      {"keep in a rebuildable folder",
       {{folders(f.w / "node_modules/k", {f.w / "n/k"})}, {(f.w / "node_modules").string()}, false},
       f.w / "node_modules/k"},
      {"keep reached through a link",
       {{folders(f.w / "plink/a", {P})}, {}, false},
       f.w / "plink/a"},
  };
  for (const auto& c : cases) {
    auto r = f.plan(c.input);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(compact(r.error().to_json()),
              compact(ApiError{"dup-overlap", c.keep.string()}.to_json()))
        << c.what;
  }
}

TEST(DupPlan, NothingToMove) {
  Fixture f;
  // Both texts are 11 bytes long, so only their contents can tell the files apart.
  write(f.w / "a.bin", "same size 1");
  write(f.w / "b.bin", "same size 2");
  fs::create_directories(f.w / "e1/x");
  fs::create_directories(f.w / "e2/x");
  const struct {
    const char* what;
    DupPlanInput input;
    std::uint64_t differ;  // copies that did not verify: the reply says so
  } cases[] = {
      {"only differing copies", {{files(f.w / "a.bin", {f.w / "b.bin"})}, {}, false}, 1},
      {"two empty folders", {{folders(f.w / "e1", {f.w / "e2"})}, {}, false}, 1},
      {"an empty removal list", {{files(f.w / "a.bin", {})}, {}, false}, 0},
      {"a file pick naming folders", {{files(f.w / "e1", {f.w / "e2"})}, {}, false}, 1},
      {"nothing chosen", {{}, {}, false}, 0},
      {"a rebuildable path that is a file", {{}, {(f.w / "a.bin").string()}, false}, 0},
  };
  for (const auto& c : cases) {
    auto r = f.plan(c.input);
    // Two outcomes are kept apart: with no copy to report the call fails with dup-nothing, but
    // when copies were skipped it succeeds without a preview, so the caller can say why nothing
    // moves.
    if (c.differ == 0) {
      ASSERT_FALSE(r) << c.what;
      EXPECT_EQ(compact(r.error().to_json()),
                R"({"code":"dup-nothing","detail":"Nothing to move."})")
          << c.what;
      continue;
    }
    ASSERT_TRUE(r) << c.what;
    EXPECT_FALSE(r->preview) << c.what;
    EXPECT_EQ(r->skipped, c.differ) << c.what;
    EXPECT_EQ(r->summary, "Nothing to move. 1 copies were skipped because their contents differ.")
        << c.what;
  }
}

// Folders equal only when names are folded: held as copies, but never replaced by a link
// that paths into the copy would no longer find on a case-sensitive volume.
TEST(DupPlan, ACaseOnlyFolderPairMovesButIsNeverLinked) {
  Fixture f;
  write(f.w / "a/x.bin", "contents");
  write(f.w / "b/X.BIN", "contents");
  const DupPlanInput move{{folders(f.w / "a", {f.w / "b"})}, {}, false};
  auto moved = f.plan(move);
  ASSERT_TRUE(moved) << moved.error().detail;
  EXPECT_EQ(moved->preview->plan.ops.size(), 1u);
  DupPlanInput link = move;
  link.link = true;
  auto linked = f.plan(link);
  ASSERT_TRUE(linked) << linked.error().detail;
  EXPECT_FALSE(linked->preview);
  EXPECT_EQ(linked->skipped, 1u);

  // The folder c has the exact names of a, so it can be linked while b in the same pick is
  // skipped. One unsuitable removal does not spoil the others.
  write(f.w / "c/x.bin", "contents");
  const DupPlanInput exact{{folders(f.w / "a", {f.w / "c", f.w / "b"})}, {}, true};
  auto r = f.plan(exact);
  ASSERT_TRUE(r) << r.error().detail;
  EXPECT_EQ(r->skipped, 1u);
  ASSERT_EQ(r->preview->plan.ops.size(), 1u);
  EXPECT_EQ(std::get<ReplaceWithLink>(r->preview->plan.ops[0]).src, f.w / "c");
}

TEST(DupPlan, EachPathIsPlannedOnce) {
  Fixture f;
  write(f.w / "k.bin", "same");
  write(f.w / "r.bin", "same");
  write(f.w / "k2.bin", "same");
  write(f.w / "d/a/f", "tree");
  // The inner folder has the same contents in d/a, e/a and g. That makes e/a/in a valid removal
  // for g/in while it also lies inside the removal e/a.
  write(f.w / "d/a/in/f", "inner");
  write(f.w / "e/a/f", "tree");
  write(f.w / "e/a/in/f", "inner");
  write(f.w / "g/in/f", "inner");
  fs::create_directories(f.w / "gone");
  // Both names share one inode, and its data stays as long as either name exists. Such a removal
  // is dropped without being counted as skipped.
  fs::create_hard_link(f.w / "k.bin", f.w / "k-link.bin");
  const struct {
    const char* what;
    DupPlanInput input;
    std::vector<fs::path> sources;
    std::uint64_t skipped;
  } cases[] = {
      {"a removal named twice",
       {{files(f.w / "k.bin", {f.w / "r.bin", f.w / "r.bin"})}, {}, false},
       {f.w / "r.bin"},
       0},
      {"another name of the kept file frees nothing",
       {{files(f.w / "k.bin", {f.w / "k-link.bin", f.w / "r.bin"})}, {}, false},
       {f.w / "r.bin"},
       0},
      {"one removal in two picks",
       {{files(f.w / "k.bin", {f.w / "r.bin"}), files(f.w / "k2.bin", {f.w / "r.bin"})}, {}, false},
       {f.w / "r.bin"},
       0},
      {"a removal inside another goes with it",
       {{folders(f.w / "g/in", {f.w / "e/a/in"}), folders(f.w / "d/a", {f.w / "e/a"})}, {}, false},
       {f.w / "e/a"},
       0},
      {"rebuildable folders only, a missing one skipped",
       {{}, {(f.w / "d").string(), (f.w / "nowhere").string(), (f.w / "d/a").string()}, false},
       {f.w / "d"},
       1},
      {"a rebuildable folder that is also a removal",
       {{folders(f.w / "d/a", {f.w / "e/a"})}, {(f.w / "e/a").string()}, false},
       {f.w / "e/a"},
       0},
  };
  for (const auto& c : cases) {
    auto r = f.plan(c.input);
    ASSERT_TRUE(r) << c.what << ": " << r.error().detail;
    std::vector<fs::path> sources;
    for (const auto& op : r->preview->plan.ops) sources.push_back(zelto_fsops::source(op));
    // Comparing whole vectors checks the order and the number of operations too, so a path planned
    // twice would fail.
    EXPECT_EQ(sources, c.sources) << c.what;
    EXPECT_EQ(r->skipped, c.skipped) << c.what;
  }
  // Links are requested, yet a rebuildable folder has no kept copy to point to, so it is still
  // moved, and to a holding folder of its own.
  auto rebuilt = f.plan({{}, {(f.w / "d").string()}, true});
  ASSERT_TRUE(rebuilt);
  const auto& move = std::get<Relocate>(rebuilt->preview->plan.ops[0]);
  EXPECT_TRUE(move.dst.string().starts_with((f.home / "Zelto Holding/rebuildable/").string()))
      << move.dst;
}

TEST(DupPlan, CancelledWhileVerifyingAndCancellingASearch) {
  Three f;
  const auto before = f.state.dup_turn.load();
  f.events->cancel_on_verify = &f.state;
  auto r = f.plan(f.input(false));
  ASSERT_FALSE(r);
  EXPECT_EQ(compact(r.error().to_json()), R"({"code":"scan-cancelled","detail":""})");
  // The build took a turn of its own, so a search running before it stops.
  EXPECT_GT(f.state.dup_turn.load(), before + 1);
}

}  // namespace
}  // namespace zelto_desktop_lib
