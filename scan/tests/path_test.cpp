/*
 * Checks the path helpers, which compare and clean paths by component and work on the text alone.
 */
#include "zelto_scan/path.hpp"

#include <gtest/gtest.h>

namespace zelto_scan {
namespace {

TEST(PathUnder, ComponentWise) {
  struct Case {
    const char* path;
    const char* prefix;
    bool want;
  };
  // "/a/bc" begins with the text "/a/b" but its second component differs, so it is not under it.
  // Dots and repeated slashes are ignored, but ".." is not resolved: "/a/../b" still starts with
  // the component a.
  const Case cases[] = {
      {"/a/b", "/a/b", true},      {"/a/b/c", "/a/b", true}, {"/a/bc", "/a/b", false},
      {"/a//b/./c", "/a/b", true}, {"/a/b", "/a/b/", true},  {"/a", "/a/b", false},
      {"/anything", "/", true},    {"a/b", "/a", false},     {"/a/b", "/a/./b//", true},
      {"/a/../b", "/b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_under(c.path, c.prefix), c.want) << c.path << " under " << c.prefix;
  }
}

TEST(NormalPath, DropsRepeatsDotsAndTrailingSeparators) {
  EXPECT_EQ(normal_path("/"), "/");
  EXPECT_EQ(normal_path("//"), "/");
  EXPECT_EQ(normal_path("/a//b/./c/"), "/a/b/c");
  EXPECT_EQ(normal_path("a/./b"), "a/b");
  // A path of nothing but dots stays "." and does not become empty.
  EXPECT_EQ(normal_path("./"), ".");
  EXPECT_EQ(join_path("/", "x"), "/x");
  EXPECT_EQ(join_path("/a", "x"), "/a/x");
  EXPECT_EQ(parent_path("/a/b"), "/a");
  EXPECT_EQ(parent_path("/a"), "/");
  EXPECT_FALSE(parent_path("/"));
  EXPECT_FALSE(parent_path("a"));
}

}  // namespace
}  // namespace zelto_scan
