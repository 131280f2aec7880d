// The planner's tools against a cached view: what each answers, in which order, masked.
#include "ai_view_fixture.hpp"

#include "zelto_desktop_lib/ai/run_tool.hpp"

#include <zelto_ai/wire.hpp>

#include <gtest/gtest.h>

namespace zelto_desktop_lib::ai_test {
namespace {

using nlohmann::json;
using zelto_ai::tools::ToolCall;

// Declaration order matters here: scope_ is initialised from view_ and volumes_, so both must be
// complete before it. The "me" given to the scope is the user name that the answers show as
// {USER}.
class Tools : public ::testing::Test {
 protected:
  // The default budget is large enough that no answer in these tests is cut. Tests of the cutting
  // pass a small budget of their own.
  json run(const std::string& name, json args = json::object(), std::size_t budget = 40960) {
    return ai::run_tool(ToolCall{"c", name, std::move(args)}, scope_, budget);
  }
  view::ScanView view_ = sample_view();
  std::vector<zelto_scan::volumes::Volume> volumes_ = sample_volumes();
  ai::ToolScope scope_{view_, volumes_, "me"};
};

std::vector<std::string> paths_of(const json& list) {
  std::vector<std::string> out;
  for (const auto& f : list) out.push_back(f["path"]);
  return out;
}

// Rows are taken from the category tops first, then the mixed folders, then the direct children.
// "/home/me/Music/" differs from the Music row before it by a trailing slash and is dropped. The
// Music and Stuff children repeat known paths, so Stuff keeps the purpose "mixed" although its
// child row has none. Games and Empty are new at that point, and Empty becomes "unclassified".
TEST_F(Tools, KnownFoldersOnceEachFirstRowWins) {
  std::vector<std::string> paths;
  for (const auto& k : scope_.known) paths.push_back(k.path + ":" + k.purpose);
  EXPECT_EQ(paths,
            (std::vector<std::string>{"/home/me/Games/Old:game", "/home/me/Games/New:game",
                                      "/home/me/Music:music", "/home/me/Stuff:mixed",
                                      "/home/me/Games:game", "/home/me/Empty:unclassified"}));
}

TEST_F(Tools, UnknownNamesAndCase) {
  const json unknown = {
      {"error", "unknown tool; use find_dirs, folder_info, list_children or drives"}};
  // Tool names are compared with their case, so "Drives" is as unknown as a tool that does not
  // exist.
  EXPECT_EQ(run("Drives"), unknown);
  EXPECT_EQ(run("delete_dirs"), unknown);
}

TEST_F(Tools, DrivesAreMasked) {
  // The sizes are the fixture's shifts written out: 500 << 30 is 536870912000. The network volume
  // has 0 for both sizes, which must be reported as null and not as a full disk, and its "nfs4"
  // comes out as "network". The user name inside the mount path is masked.
  const json r = run("drives");
  EXPECT_EQ(
      zelto_ai::wire::dump(r),
      R"({"volumes":[{"filesystem":"ext4","free_bytes":107374182400,"kind":"fixed","links_supported":true,"mount":"/","total_bytes":536870912000},)"
      R"({"filesystem":"vfat","free_bytes":34359738368,"kind":"removable","links_supported":false,"mount":"/media/{USER}/usb","total_bytes":68719476736},)"
      R"({"filesystem":"network","free_bytes":null,"kind":"network","links_supported":true,"mount":"/net/share","total_bytes":null}]})");
  // Cut from the end, and the budget text when not even the empty list fits.
  const json cut = run("drives", {}, 200);
  // The first volume alone takes about 124 characters, so a second one cannot fit into 200. Whole
  // entries are dropped, and the flag tells the planner that the list is short.
  EXPECT_EQ(cut["truncated"], true);
  EXPECT_EQ(cut["volumes"].size(), 1U);
  EXPECT_TRUE(zelto_ai::tools::is_error(run("drives", {}, 20)));
}

TEST_F(Tools, FindDirsFiltersAndOrder) {
  json r = run("find_dirs");
  // All six known folders match an empty filter. They come largest first by total size: 6000,
  // 4000, 3000, 2000, 900 and 0, so a parent such as Games may stand beside its own subfolders.
  EXPECT_EQ(r["matches"], 6);
  EXPECT_EQ(paths_of(r["folders"]),
            (std::vector<std::string>{"/home/{USER}/Games", "/home/{USER}/Games/Old",
                                      "/home/{USER}/Music", "/home/{USER}/Games/New",
                                      "/home/{USER}/Stuff", "/home/{USER}/Empty"}));
  EXPECT_FALSE(r.contains("note"));

  struct Case {
    json args;
    std::vector<std::string> paths;
  };
  // Text filters ignore case, and the category also ignores blanks around it. A number may arrive
  // as a string. Both limits are inclusive: Music with exactly 3000 bytes passes min_bytes 3000,
  // and Stuff, last changed exactly 3 days before the scan, passes older_than_days 3. Music has no
  // date and Games has no dated row, so neither passes an age filter, not even one of 0 days.
  const std::vector<Case> cases = {
      {{{"category", " GAME "}},
       {"/home/{USER}/Games", "/home/{USER}/Games/Old", "/home/{USER}/Games/New"}},
      {{{"category", "Mixed"}}, {"/home/{USER}/Stuff"}},
      {{{"category", "unclassified"}}, {"/home/{USER}/Empty"}},
      {{{"name_contains", "MUS"}}, {"/home/{USER}/Music"}},
      {{{"min_bytes", "3000"}},
       {"/home/{USER}/Games", "/home/{USER}/Games/Old", "/home/{USER}/Music"}},
      // Only folders whose age is known can be old; a date after the scan is 0 days.
      {{{"older_than_days", 3}}, {"/home/{USER}/Games/Old", "/home/{USER}/Stuff"}},
      {{{"older_than_days", 0}},
       {"/home/{USER}/Games/Old", "/home/{USER}/Games/New", "/home/{USER}/Stuff"}},
      {{{"category", "game"}, {"limit", 1}}, {"/home/{USER}/Games"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(paths_of(run("find_dirs", c.args)["folders"]), c.paths) << c.args;

  // An empty result carries the note, so that the planner does not take "not in the summary" for
  // "not on the disk".
  r = run("find_dirs", {{"category", "photo"}});
  EXPECT_EQ(r, (json{{"matches", 0}, {"folders", json::array()}, {"note", ai::kNotInSummary}}));
  // matches counts what passed the filters before the limit is applied: Games, Old and New give 3
  // although one folder is returned.
  r = run("find_dirs", {{"category", "game"}, {"limit", 1}});
  EXPECT_EQ(r["matches"], 3);
}

TEST_F(Tools, FolderEntries) {
  const json r = run("find_dirs", {{"name_contains", "old"}});
  // bytes is the folder's total, while purpose_bytes is the part belonging to the category, which
  // the fixture sets to half: 4000 and 2000. 400 days before 2023-11-14 is 2022-10-10.
  EXPECT_EQ(
      zelto_ai::wire::dump(r["folders"][0]),
      R"({"bytes":4000,"category":"game","files":3,"idle_days":400,"last_modified":"2022-10-10","name":"Old","path":"/home/{USER}/Games/Old","purpose_bytes":2000,"state":"confirmed"})");
  const json newer = run("find_dirs", {{"name_contains", "new"}})["folders"][0];
  // New was modified 10 seconds after the scan time. The times are unsigned, so a plain
  // subtraction would wrap to a huge age.
  EXPECT_EQ(newer["idle_days"], 0);
  const json music = run("find_dirs", {{"category", "music"}})["folders"][0];
  // Music has a view row without a date, so the members are present and null. Empty below has no
  // such row and lacks them altogether.
  EXPECT_EQ(music["last_modified"], nullptr);
  EXPECT_EQ(music["idle_days"], nullptr);
  // A direct subfolder without a view row has only the four members.
  const json empty = run("find_dirs", {{"category", "unclassified"}})["folders"][0];
  EXPECT_EQ(zelto_ai::wire::dump(empty),
            R"({"bytes":0,"category":"unclassified","name":"Empty","path":"/home/{USER}/Empty"})");
}

TEST_F(Tools, FolderInfo) {
  // The masked path, a trailing slash and blanks around the path must all lead to the scan root
  // and give the same answer, with the path masked again.
  for (const char* root : {"/home/{USER}", "/home/me/", " /home/me "}) {
    const json r = run("folder_info", {{"path", root}});
    // The chip "me" equals the user name and is masked like a path part. The purposes hold 6000
    // and 3000 bytes and 100 are unclassified; the remaining 900 of the 10000 belong to the mixed
    // folder, which is not listed here.
    EXPECT_EQ(
        zelto_ai::wire::dump(r),
        R"({"bytes":10000,"dirs":9,"files":40,"path":"/home/{USER}","purposes":[)"
        R"({"bytes":6000,"evidence":["steam","{USER}"],"folders":2,"purpose":"game","recommended_mode":"move_and_link"},)"
        R"({"bytes":3000,"evidence":["flac"],"folders":1,"purpose":"music","recommended_mode":"move"}],)"
        R"("scan_root":true,"scanned":"2023-11-14","unclassified_bytes":100})")
        << root;
  }
  // The masked path has to be turned back into the real one before the lookup. Games gets the mode
  // and evidence of its category, and its two known subfolders are Old and New.
  const json games = run("folder_info", {{"path", "/home/{USER}/Games/"}});
  EXPECT_EQ(games["known_subfolders"], 2);
  EXPECT_EQ(games["recommended_mode"], "move_and_link");
  EXPECT_EQ(games["evidence"], json::array({"steam", "{USER}"}));
  // A mixed folder belongs to no single category, so there are no chips to show as evidence.
  EXPECT_FALSE(run("folder_info", {{"path", "/home/me/Stuff"}}).contains("evidence"));

  // A path under the scan root that the summary lacks gets a different error from a path outside
  // the root, because the planner can recover from the first by asking for known paths.
  EXPECT_EQ(run("folder_info", {{"path", "/home/me/Unknown"}}),
            json({{"error",
                   "That folder is not in this scan's summary. Use a path returned by "
                   "find_dirs or list_children, or the scanned folder itself."}}));
  EXPECT_EQ(run("folder_info", {{"path", "/etc"}}),
            json({{"error", "path is outside the scanned folder"}}));
  // Arguments that are an array instead of an object are answered as a missing path and must not
  // throw.
  EXPECT_EQ(run("folder_info", json::array()), json({{"error", "missing \"path\" argument"}}));
}

TEST_F(Tools, ListChildren) {
  // The view holds the root's direct children, so this list is complete and needs no note.
  json r = run("list_children", {{"path", "/home/{USER}"}});
  EXPECT_EQ(r["complete"], true);
  EXPECT_FALSE(r.contains("note"));
  EXPECT_EQ(r["path"], "/home/{USER}");
  EXPECT_EQ(r["count"], 4);
  EXPECT_EQ(paths_of(r["children"]),
            (std::vector<std::string>{"/home/{USER}/Games", "/home/{USER}/Music",
                                      "/home/{USER}/Stuff", "/home/{USER}/Empty"}));
  // Below the root the answer can be built from known folders alone. It therefore says that it is
  // not complete and adds the note.
  r = run("list_children", {{"path", "/home/me/Games"}});
  EXPECT_EQ(r["complete"], false);
  EXPECT_EQ(r["note"], ai::kNotInSummary);
  EXPECT_EQ(paths_of(r["children"]),
            (std::vector<std::string>{"/home/{USER}/Games/Old", "/home/{USER}/Games/New"}));
  // The path would resolve to /home/x, but it is refused for its ".." before the question of the
  // scan root comes up.
  EXPECT_EQ(run("list_children", {{"path", "/home/me/../x"}}),
            json({{"error", "\"..\" is not allowed in paths"}}));
}

TEST(ToolsMany, HundredLargestChildrenOfOneFolder) {
  view::ScanView v = sample_view();
  // Old and New are removed so that the 150 generated rows are the only known folders under Games.
  // The view must be changed before the scope is built from it.
  v.categories[0].top.clear();
  for (int i = 0; i < 150; ++i) {
    // Sizes repeat so that equal sizes must keep their order.
    v.categories[0].top.push_back(
        folder("/home/me/Games/g" + std::to_string(i), 1000 + (i % 75), std::nullopt));
  }
  const auto volumes = sample_volumes();
  const ai::ToolScope scope(v, volumes, "me");
  // The budget of 1 << 20 bytes is far more than the answer needs, so the cut to 100 comes from
  // the cap on children and not from the budget.
  const json r =
      ai::run_tool(ToolCall{"c", "list_children", {{"path", "/home/me/Games"}}}, scope, 1 << 20);
  EXPECT_EQ(r["count"], 150);
  ASSERT_EQ(r["children"].size(), 100U);
  // Each size occurs twice, 75 places apart: g74 and g149 both have 1074 bytes. Places 98 and 99
  // hold the fiftieth pair, 1074 - 49 = 1025 bytes, which is g25 and g100. An unstable sort could
  // swap the members of a pair.
  EXPECT_EQ(r["children"][0]["name"], "g74");
  EXPECT_EQ(r["children"][1]["name"], "g149");
  EXPECT_EQ(r["children"][98]["name"], "g25");
  EXPECT_EQ(r["children"][99]["name"], "g100");
  const json f = ai::run_tool(ToolCall{"c", "find_dirs", {{"category", "game"}, {"limit", 5}}},
                              scope, 1 << 20);
  EXPECT_EQ(f["matches"], 151);  // the Games folder itself too
  EXPECT_EQ(f["folders"].size(), 5U);
}

}  // namespace
}  // namespace zelto_desktop_lib::ai_test
