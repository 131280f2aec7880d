/*
 * Checks how plan previews are put together: identifiers drawn from a clock, the two paths of an
 * operation, folder sizes, and the previews of a move, a rename and a ready-made plan. The tests
 * that touch the disk build real files in a temporary folder and open an AppState on a data folder
 * inside it. A size comes from a scan view that lists the path and otherwise from the files
 * themselves, so the tests give view and disk different figures to tell which one was used. Most
 * problems with an operation come back as issues inside the view; a source without a usable name
 * makes the whole call fail.
 */
#include "zelto_desktop_lib/plans/ids.hpp"
#include "zelto_desktop_lib/plans/op_paths.hpp"
#include "zelto_desktop_lib/plans/preview.hpp"
#include "zelto_desktop_lib/view/size_of.hpp"

#include <zelto_fsops/plan.hpp>

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

namespace fs = std::filesystem;
using namespace zelto_desktop_lib;
using zelto_base::record::compact;
using zelto_fsops::Mode;

// Owns a fresh folder and deletes its whole tree when it goes. Tests declare it before the
// AppState, so that reverse destruction ends the state before its data folder disappears.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zelto-preview-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  fs::path operator/(const std::string& rel) const { return path_ / rel; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Makes the parent folders first, because an ofstream does not create them. The unnamed stream
// closes at the end of its statement, so the file has its full size when this returns.
void write_file(const fs::path& p, std::size_t bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << std::string(bytes, 'x');
}

view::FolderView folder(const std::string& path, std::uint64_t total) {
  view::FolderView f;
  f.path = path;
  f.total_bytes = total;
  return f;
}

// Keeps the issues in reported order, so comparing the whole list catches an extra issue as well
// as a missing one.
std::vector<std::string> kinds(const plans::PlanView& v) {
  std::vector<std::string> out;
  for (const auto& i : v.issues) out.emplace_back(zelto_fsops::check::issue_kind_name(i.kind));
  return out;
}

TEST(PlanIds, UniqueWithinOneMillisecondAndWhenTheClockGoesBack) {
  // Each next() takes one reading: six times for six calls. Calling front() on an empty deque is
  // undefined, so another call here needs another time.
  std::deque<std::uint64_t> times{1700000000000, 1700000000000, 1700000000000,
                                  1700000000001, 1699999999000, 1700000000002};
  plans::IdMaker ids([&] {
    const auto t = times.front();
    times.pop_front();
    return t;
  });
  EXPECT_EQ(ids.next(), "pln_18bcfe56800");
  // The time is written in hexadecimal, 1700000000000 being 18bcfe56800. A repeated millisecond
  // gets a counter that starts at 2, and a later millisecond starts again without one.
  EXPECT_EQ(ids.next(), "pln_18bcfe56800-2");
  EXPECT_EQ(ids.next(), "pln_18bcfe56800-3");
  EXPECT_EQ(ids.next(), "pln_18bcfe56801");
  // The reading 1699999999000 is below the last time used, so 18bcfe56801 is kept and numbered.
  // Going back with the clock could hand out an identifier a second time.
  EXPECT_EQ(ids.next(), "pln_18bcfe56801-2");  // the clock went back
  EXPECT_EQ(ids.next(), "pln_18bcfe56802");
  EXPECT_EQ(plans::plan_id_at(0), "pln_0");
  EXPECT_TRUE(zelto_fsops::valid_plan_id(plans::plan_id_at(UINT64_MAX) + "-99"));
}

TEST(OpPaths, TwoPathsPerOperation) {
  using P = std::array<zelto_fsops::Path, 2>;
  EXPECT_EQ(op_paths(zelto_fsops::Relocate{Mode::Move, "/a", "/b"}), (P{"/a", "/b"}));
  // A rename carries only the new name, so the second path is built from the source's parent
  // folder.
  EXPECT_EQ(op_paths(zelto_fsops::Rename{"/Users/user/a.txt", "b.txt"}),
            (P{"/Users/user/a.txt", "/Users/user/b.txt"}));
  // The last part here is "..", which is no name to replace, so the new name is appended to the
  // path.
  EXPECT_EQ(op_paths(zelto_fsops::Rename{"/a/..", "n"}), (P{"/a/..", "/a/../n"}));
  // The third member, /t, is not part of the pair, although the display row of this operation
  // shows it as the destination.
  EXPECT_EQ(op_paths(zelto_fsops::ReplaceWithLink{"/s", "/h", "/t"}), (P{"/s", "/h"}));
}

TEST(SizeOf, FromTheViewFirstThenTheDisk) {
  TempDir t;
  write_file(t / "tree/a", 100);
  write_file(t / "tree/b/c", 23);
  view::ScanView v;
  v.categories.resize(2);
  v.categories[0].top = {folder("/x", 1)};
  v.categories[1].top = {folder("/shown", 5)};
  v.mixed = {folder("/shown", 9), folder("/mixed", 7)};
  // /shown is listed twice, with 5 in a category and 9 in the mixed list; 5 shows that the
  // categories come first.
  EXPECT_EQ(view::size_of(v, "/shown"), 5u);
  EXPECT_EQ(view::size_of(v, "/mixed"), 7u);
  EXPECT_FALSE(view::size_of(v, "/none").has_value());

  AppState state(t / "data");
  // The state has no view that lists the tree yet, so its files are added up: 100 + 23 = 123.
  EXPECT_EQ(state.size_of(t / "tree"), 123u);
  v.mixed.push_back(folder((t / "tree").native(), 999));
  *state.current.lock() = v;
  EXPECT_EQ(state.size_of(t / "tree"), 999u);
  // Only an entry for the exact path counts: tree/b lies inside the listed tree but is still
  // measured on disk.
  EXPECT_EQ(state.size_of(t / "tree/b"), 23u);
}

TEST(Preview, Relocate) {
  TempDir t;
  write_file(t / "Trip/a.jpg", 1000);
  write_file(t / "Trip/b/c.jpg", 24);
  AppState state(t / "data");
  // The trailing slash must not cost the folder its name; the destination still ends in Trip.
  auto v = plans::preview_relocate(state, (t / "Trip").native() + "/", "/mnt/Archive", Mode::Move);
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->plan.plan_id.starts_with("pln_"));
  ASSERT_EQ(v->plan.ops.size(), 1u);
  EXPECT_EQ(std::get<zelto_fsops::Relocate>(v->plan.ops[0]).dst, fs::path("/mnt/Archive/Trip"));
  EXPECT_EQ(v->ops[0].bytes, 1024u);
  EXPECT_EQ(v->total_bytes, 1024u);
  EXPECT_TRUE(v->issues.empty());

  // With an empty target folder the destination is just the source's name, a relative path.
  auto missing = plans::preview_relocate(state, (t / "gone").native(), "", Mode::Move);
  ASSERT_TRUE(missing);
  EXPECT_EQ(kinds(*missing), (std::vector<std::string>{"source_missing"}));
  EXPECT_EQ(missing->total_bytes, 0u);
  EXPECT_EQ(std::get<zelto_fsops::Relocate>(missing->plan.ops[0]).dst, fs::path("gone"));

  // None of these ends in a name from which a destination could be built, so there is no plan to
  // show, and the error returns the source as it was given.
  for (const std::string src : {"/", "", "/a/.."}) {
    auto e = plans::preview_relocate(state, src, "/x", Mode::Move);
    ASSERT_FALSE(e) << src;
    EXPECT_EQ(e.error().code, "issue-source-missing");
    EXPECT_EQ(e.error().detail, src);
  }

  // The program's own data folder is not for tidying.
  write_file(t / "data/settings.json", 2);
  auto own =
      plans::preview_relocate(state, (t / "data").native(), t.path().native() + "/out", Mode::Move);
  ASSERT_TRUE(own);
  EXPECT_EQ(kinds(*own), (std::vector<std::string>{"protected_path"}));

  // Two previews of the same operation never share an identifier.
  auto again = plans::preview_relocate(state, (t / "Trip").native(), "/mnt/Archive", Mode::Move);
  // Two calls this close can fall in the same millisecond, so the time alone would not keep them
  // apart.
  auto third = plans::preview_relocate(state, (t / "Trip").native(), "/mnt/Archive", Mode::Move);
  EXPECT_NE(again->plan.plan_id, third->plan.plan_id);
}

TEST(Preview, Rename) {
  TempDir t;
  write_file(t / "a.txt", 5);
  AppState state(t / "data");
  // U+00A0 and U+3000 are trimmed along with plain spaces, so trimming works on Unicode white
  // space and not on single bytes.
  auto v = plans::preview_rename(state, (t / "a.txt").native(), " \u00a0b.txt\u3000 ");
  EXPECT_EQ(std::get<zelto_fsops::Rename>(v.plan.ops[0]).new_name, "b.txt");
  EXPECT_EQ(v.ops[0].dst, (t / "b.txt").native());
  EXPECT_FALSE(v.ops[0].mode.has_value());
  // A rename moves no data, so the file's 5 bytes are not counted.
  EXPECT_EQ(v.total_bytes, 0u);
  EXPECT_TRUE(v.issues.empty());
  for (const std::string name : {"..", "a:b", "  ", "."}) {
    EXPECT_EQ(kinds(plans::preview_rename(state, (t / "a.txt").native(), name)),
              (std::vector<std::string>{"invalid_name"}))
        << name;
  }
}

// Stores each event as one line, so a comparison covers name, payload and order together.
struct Recorder final : EventSink {
  void emit(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mu);
    sent.push_back(std::string(event) + " " + compact(payload));
  }
  std::mutex mu;
  std::vector<std::string> sent;
};

TEST(Preview, AiPlanViewTakesTheScopeFigureAndAnnouncesLongChecks) {
  TempDir t;
  write_file(t / "a/f", 10);
  write_file(t / "b/f", 20);
  AppState state(t / "data");
  view::ScanView current;
  current.mixed = {folder((t / "a").native(), 111)};
  *state.current.lock() = current;
  view::ScanView scope;
  // The same folder stands at 111 in the open view, at 555 in the scope and at 10 bytes on disk,
  // so the figure tells its source.
  scope.mixed = {folder((t / "a").native(), 555)};

  auto recorder = std::make_shared<Recorder>();
  auto app = std::make_shared<AppHandle>();
  app->events = recorder;
  progress::AppSlot slot;
  slot.set(app);

  zelto_fsops::Plan plan{
      "pln_ai",
      "tidy",
      {zelto_fsops::Relocate{Mode::Move, t / "a", t / "x/a"}, zelto_fsops::Rename{t / "b/f", "g"},
       zelto_fsops::ReplaceWithLink{t / "b", t / "hold", t / "a"}}};
  auto v = ai_plan_view(plan, &scope, state, slot);
  EXPECT_EQ(v.plan.plan_id, "pln_ai");
  EXPECT_EQ(v.plan.summary, "tidy");
  ASSERT_EQ(v.ops.size(), 3u);
  EXPECT_EQ(v.ops[0].bytes, 555u);
  EXPECT_EQ(v.ops[1].bytes, 0u);
  EXPECT_EQ(v.ops[2].bytes, 20u);
  // 555 from the scope, 0 for the rename and 20 measured on disk, as b is in neither view.
  EXPECT_EQ(v.total_bytes, 575u);
  EXPECT_EQ(recorder->sent,
            (std::vector<std::string>{
                R"(work-progress {"stage":"check","done":0,"total":3,"name":""})"}));

  recorder->sent.clear();
  auto one = ai_plan_view({"pln_1", "", {plan.ops[0]}}, nullptr, state, slot);
  EXPECT_EQ(one.ops[0].bytes, 111u);  // no scope: the open view's figure
  EXPECT_TRUE(recorder->sent.empty());
}

}  // namespace
