/*
 * Checks how path patterns are parsed and matched against paths split by PathSegs. Both sides are
 * folded to lower case and cut into segments, so a match compares segments and the drive flag. An
 * exact match needs the whole path, a prefix match only its beginning.
 */
#include "zelto_affinity/path_pattern.hpp"

#include <gtest/gtest.h>

namespace zelto_affinity::map {
namespace {

using Segs = std::vector<std::string>;

TEST(PathPattern, Parse) {
  auto p = PathPattern::parse("  *:/Users/*/AppData  ");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->text, "*:/users/*/appdata");
  EXPECT_TRUE(p->any_drive);
  EXPECT_EQ(p->segs, (Segs{"users", "*", "appdata"}));

  auto root = PathPattern::parse("/");
  ASSERT_TRUE(root);
  EXPECT_FALSE(root->any_drive);
  EXPECT_TRUE(root->segs.empty());

  auto doubled = PathPattern::parse("/usr//local/");
  ASSERT_TRUE(doubled);
  EXPECT_EQ(doubled->segs, (Segs{"usr", "local"}));

  auto folded = PathPattern::parse("\u3000/HOME/ÉLÈVE");
  ASSERT_TRUE(folded);
  EXPECT_EQ(folded->text, "/home/élève");

  // A pattern must start with a slash or with *:/ after trimming. A fixed drive letter is refused,
  // and so is *: without a slash.
  for (const char* bad : {"", "users/x", "foo", "c:/x", "*:", "~/x", "   "}) {
    EXPECT_FALSE(PathPattern::parse(bad)) << bad;
  }
}

TEST(PathSegs, Make) {
  struct Case {
    const char* path;
    bool drive;
    Segs segs;
  };
  // A path without a root gets a leading segment of one NUL byte. Network shares, the empty path
  // and 1:/x, whose digit is no drive letter, count as such.
  const Case cases[] = {
      {"C:/Users/Me", true, {"users", "me"}},
      {"C:\\Users\\Me", true, {"users", "me"}},
      {"\\\\?\\D:\\Games", true, {"games"}},
      {"/Users/Me/", false, {"users", "me"}},
      {"docs/a", false, {std::string(1, '\0'), "docs", "a"}},
      {"\\\\server\\share", false, {std::string(1, '\0'), "server", "share"}},
      {"", false, {std::string(1, '\0')}},
      {"/", false, {}},
      {"/Élève/ΣΟΦΊΑ", false, {"élève", "σοφία"}},
      {"1:/x", false, {std::string(1, '\0'), "1:", "x"}},
  };
  for (const auto& c : cases) {
    auto s = PathSegs::make(c.path);
    EXPECT_EQ(s.drive, c.drive) << c.path;
    EXPECT_EQ(s.segs, c.segs) << c.path;
  }
}

TEST(PathPattern, ExactAndPrefix) {
  // The star takes exactly one segment, so /Users is too short even for a prefix match.
  auto users = *PathPattern::parse("/users/*");
  EXPECT_TRUE(users.matches_exact(PathSegs::make("/Users/Ann")));
  EXPECT_TRUE(users.matches_prefix(PathSegs::make("/Users/Ann/Music")));
  EXPECT_FALSE(users.matches_exact(PathSegs::make("/Users/Ann/Music")));
  EXPECT_FALSE(users.matches_exact(PathSegs::make("/Users")));
  EXPECT_FALSE(users.matches_prefix(PathSegs::make("/Users")));

  auto windows = *PathPattern::parse("*:/windows");
  EXPECT_TRUE(windows.matches_prefix(PathSegs::make("D:/Windows/System32")));
  EXPECT_FALSE(windows.matches_prefix(PathSegs::make("/windows")));

  // With no segments, this pattern is a prefix of any path on a drive but equals only the bare
  // drive root.
  auto any_root = *PathPattern::parse("*:/");
  EXPECT_TRUE(any_root.matches_prefix(PathSegs::make("E:\\x")));
  EXPECT_TRUE(any_root.matches_exact(PathSegs::make("E:/")));
  EXPECT_FALSE(any_root.matches_exact(PathSegs::make("/")));

  // Relative paths only meet patterns whose first segment is "*".
  EXPECT_FALSE(PathPattern::parse("/docs")->matches_prefix(PathSegs::make("docs/a")));
  // The star takes the NUL marker, then docs meets docs.
  EXPECT_TRUE(PathPattern::parse("/*/docs")->matches_prefix(PathSegs::make("docs/a")));
}

}  // namespace
}  // namespace zelto_affinity::map
