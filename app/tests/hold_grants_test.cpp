// Holding paths of plans, and the asset grants on their own.
#include "zelto_desktop_lib/browse/asset_grants.hpp"
#include "zelto_desktop_lib/dup/hold_paths.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace dup = zelto_desktop_lib::dup;
namespace fs = std::filesystem;

// Unsuitable characters become underscores, runs of them shrink to one, and the ends are trimmed;
// if nothing remains the name is root. The cut to 80 comes before the trim: 79 letters plus "
// tail" are cut after the space, which is then removed, leaving 79.
TEST(OriginName, SafeFolderTokens) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "root"},
      {"?!*", "root"},
      {"a/b:c", "a_b_c"},
      {"what??now", "what_now"},
      {"a_?b", "a_b"},
      {"  ._report_. ", "report"},
      {std::string(100, 'x'), std::string(80, 'x')},
      {std::string(79, 'x') + " tail", std::string(79, 'x')},
      {"사진 写真 café", "사진 写真 café"},
      {"v1.0-beta", "v1.0-beta"},
      {"bad\xFFname", "bad_name"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(dup::origin_name(in), want) << in;
}

// The home folder is used when it lies under the given volume root, compared by whole components.
// So /ho does not match /home/me, and without a home the volume root itself is used.
TEST(JoinOnVolume, HomeWinsOnItsOwnVolume) {
  const std::optional<std::string> home = "/home/me";
  EXPECT_EQ(dup::join_on_volume("/", ".zelto-hold", home), "/home/me/.zelto-hold");
  EXPECT_EQ(dup::join_on_volume("/home", ".zelto-hold", home), "/home/me/.zelto-hold");
  EXPECT_EQ(dup::join_on_volume("/media/usb", ".zelto-hold", home), "/media/usb/.zelto-hold");
  EXPECT_EQ(dup::join_on_volume("/ho", ".zelto-hold", home), "/ho/.zelto-hold");
  EXPECT_EQ(dup::join_on_volume("/", ".zelto-hold", std::nullopt), "/.zelto-hold");
}

// The name .zelto-hold matches in any letter case, while _dead-links and the extra names must
// match exactly.
TEST(InsideHold, ComponentsOnly) {
  EXPECT_TRUE(dup::inside_hold("/v/.ZELTO-HOLD/x"));
  EXPECT_TRUE(dup::inside_hold("/v/_dead-links"));
  EXPECT_FALSE(dup::inside_hold("/v/_Dead-Links/x"));
  EXPECT_FALSE(dup::inside_hold("/v/.zelto-holdings/x"));
  EXPECT_FALSE(dup::inside_hold("/v/x.zelto-hold"));
  const std::vector<std::string> extra = {"Keep"};
  EXPECT_TRUE(dup::inside_hold("/a/Keep/b", extra));
  EXPECT_FALSE(dup::inside_hold("/a/keep/b", extra));
}

class Grants : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X characters in place, so the array holds the real path afterwards and
    // must be writable.
    char tmpl[] = "/tmp/zelto-grants-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ / "g/sub");
    fs::create_directories(root_ / "g-not");
    for (auto rel : {"g/a.jpg", "g/sub/b.jpg", "g-not/c.jpg", "secret"}) {
      std::ofstream(root_ / rel) << "x";
    }
    // One link leads out of the granted folder and the other is a second name for it, so the tests
    // can tell whether paths are resolved before they are compared.
    fs::create_symlink(root_ / "secret", root_ / "g/out");
    fs::create_symlink(root_ / "g", root_ / "alias");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(Grants, ReachOfEachGrant) {
  zelto_desktop_lib::browse::AssetGrants g;
  EXPECT_FALSE(g.allows(root_ / "g/a.jpg"));   // empty at start
  ASSERT_TRUE(g.grant_tree(root_ / "alias"));  // stored as the folder it names
  EXPECT_TRUE(g.allows(root_ / "g/sub/b.jpg"));
  EXPECT_TRUE(g.allows(root_ / "alias/a.jpg"));
  EXPECT_FALSE(g.allows(root_ / "g-not/c.jpg"));  // a prefix in bytes, not in components
  EXPECT_FALSE(g.allows(root_ / "g/out"));
  EXPECT_FALSE(g.allows(root_ / "g/sub/../../secret"));
  EXPECT_FALSE(g.allows(root_ / "g/missing.jpg"));
  EXPECT_FALSE(g.grant_tree(root_ / "nowhere"));

  // A file grant also holds for another path to the same file, but does not extend to the folder
  // around it.
  zelto_desktop_lib::browse::AssetGrants one;
  ASSERT_TRUE(one.grant_file(root_ / "g/a.jpg"));
  EXPECT_TRUE(one.allows(root_ / "alias/a.jpg"));
  EXPECT_FALSE(one.allows(root_ / "g"));

  // This grant covers the folder and its direct entries, but nothing deeper. The link out is a
  // direct entry too, yet it is refused because its target lies elsewhere.
  zelto_desktop_lib::browse::AssetGrants near;
  ASSERT_TRUE(near.grant_children(root_ / "g"));
  EXPECT_TRUE(near.allows(root_ / "g"));
  EXPECT_TRUE(near.allows(root_ / "g/a.jpg"));
  EXPECT_TRUE(near.allows(root_ / "g/sub"));
  EXPECT_FALSE(near.allows(root_ / "g/sub/b.jpg"));
  EXPECT_FALSE(near.allows(root_ / "g/out"));
}

}  // namespace
