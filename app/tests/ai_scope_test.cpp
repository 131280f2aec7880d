// Whether a plan from an AI stays inside the scanned folders, links resolved, and the
// user's name put back into it.
#include "zelto_desktop_lib/ai/plan_scope.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace zelto_desktop_lib::ai_test {
namespace {

namespace fs = std::filesystem;
using zelto_fsops::Mode;
using zelto_fsops::Plan;
using zelto_fsops::Relocate;
using zelto_fsops::Rename;
using zelto_fsops::ReplaceWithLink;

class Scope : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelto-scope-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    root_ = dir_ / "home" / "me";
    fs::create_directories(root_ / "Games" / "Old");
    fs::create_directories(dir_ / "secret");
    fs::create_directories(dir_ / "home" / "mex");
    fs::create_directories(dir_ / "other" / "Docs");
    std::ofstream(dir_ / "secret" / "id_rsa") << "key";
    fs::create_symlink(dir_ / "secret", root_ / "link");
    fs::create_symlink(root_ / "Games", root_ / "inner");  // a link that stays inside
    fs::create_symlink(dir_ / "secret" / "id_rsa", root_ / "key-link");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // "" when the plan is inside, else the offending path.
  std::string check(zelto_fsops::Op op, std::vector<fs::path> roots = {},
                    std::vector<fs::path> mounts = {}) {
    if (roots.empty()) roots = {root_};
    if (mounts.empty()) mounts = {dir_ / "other"};
    auto r = ai::check_scope_in(Plan{"p", "s", {std::move(op)}}, roots, mounts);
    if (r) return "";
    EXPECT_EQ(r.error().kind, zelto_ai::AiError::Kind::PlanOutside);
    return r.error().text;
  }

  fs::path dir_;
  fs::path root_;
};

TEST_F(Scope, SourcesStayInsideTheScannedFolder) {
  const std::string r = root_.native();
  const std::string d = dir_.native();
  auto move = [](std::string src, std::string dst) { return Relocate{Mode::Move, src, dst}; };
  struct Case {
    const char* what;
    zelto_fsops::Op op;
    std::string outside;  // "" when the plan passes
  };
  const std::vector<Case> cases = {
      {"inside", move(r + "/Games/Old", r + "/Archive/Old"), ""},
      {"to another volume", move(r + "/Games/Old", d + "/other/Old"), ""},
      {"from another volume", move(d + "/other/Docs", r + "/Docs"), d + "/other/Docs"},
      {"destination nowhere allowed", move(r + "/Games/Old", d + "/elsewhere/Old"),
       d + "/elsewhere/Old"},
      {"sibling with a longer name", move(d + "/home/mex", r + "/mex"), d + "/home/mex"},
      {"dot-dot destination", move(r + "/Games/Old", r + "/../x"), r + "/../x"},
      {"dot-dot source", move(r + "/Games/../../x", r + "/x"), r + "/Games/../../x"},
      {"through a link out", move(r + "/link/id_rsa", r + "/id_rsa"), r + "/link/id_rsa"},
      {"deep through a link", move(r + "/link/a/b", r + "/b"), r + "/link/a/b"},
      {"a link that stays inside", move(r + "/inner/Old", r + "/Old"), ""},
      {"moving a link itself", move(r + "/key-link", r + "/Games/key-link"), ""},
      {"the root itself", move(r, d + "/other/me"), ""},
      {"rename inside", Rename{r + "/Games", "Spiele"}, ""},
      // A bad new name is the pre-flight check's invalid_name, not a scope matter.
      {"rename to ..", Rename{r + "/Games", ".."}, ""},
      {"rename into a folder", Rename{r + "/Games", "a/b"}, ""},
      {"rename through a link", Rename{r + "/link/id_rsa", "x"}, r + "/link/id_rsa"},
      {"link replacement", ReplaceWithLink{r + "/Games", r + "/h", r + "/t"}, r + "/Games"},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.op), c.outside) << c.what;
  // With no scan roots no source is inside, even under a mount point.
  EXPECT_EQ(ai::check_scope_in(Plan{"p", "s", {move(d + "/other/Docs", d + "/other/x")}}, {},
                               {dir_ / "other"})
                .error()
                .text,
            d + "/other/Docs");
}

TEST_F(Scope, RootsReachedThroughALink) {
  // A scanned folder that is itself a link: its own resolution is the scope.
  fs::create_symlink(root_, dir_ / "me-link");
  const std::string l = (dir_ / "me-link").native();
  EXPECT_EQ(check(Relocate{Mode::Move, l + "/Games/Old", l + "/Old"}, {dir_ / "me-link"}), "");
  EXPECT_EQ(check(Relocate{Mode::Move, l + "/link/id_rsa", l + "/x"}, {dir_ / "me-link"}),
            l + "/link/id_rsa");
}

TEST(UnmaskPlan, EveryPathOfEveryOperation) {
  Plan plan{"p",
            "{USER} summary stays",
            {Relocate{Mode::Move, "/home/{USER}/a", "/media/{USER}/usb/a"},
             Rename{"/home/{USER}/b", "{USER}.txt"},
             ReplaceWithLink{"/home/{USER}/c", "/h/{USER}{USER}", "/t/{USER}"}}};
  ai::unmask_plan(plan, "me");
  EXPECT_EQ(plan.summary, "{USER} summary stays");
  const auto& r = std::get<Relocate>(plan.ops[0]);
  EXPECT_EQ(r.src, "/home/me/a");
  EXPECT_EQ(r.dst, "/media/me/usb/a");
  EXPECT_EQ(std::get<Rename>(plan.ops[1]).src, "/home/me/b");
  EXPECT_EQ(std::get<Rename>(plan.ops[1]).new_name, "{USER}.txt");
  const auto& w = std::get<ReplaceWithLink>(plan.ops[2]);
  EXPECT_EQ(w.src, "/home/me/c");
  EXPECT_EQ(w.hold, "/h/meme");
  EXPECT_EQ(w.target, "/t/me");

  Plan untouched{"p", "", {Relocate{Mode::Move, "/home/{USER}/a", "/x"}}};
  ai::unmask_plan(untouched, "");
  EXPECT_EQ(std::get<Relocate>(untouched.ops[0]).src, "/home/{USER}/a");
}

}  // namespace
}  // namespace zelto_desktop_lib::ai_test
