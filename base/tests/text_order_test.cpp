// Lower-casing of names and the component order of paths.
#include "zelto_base/path_parts.hpp"
#include "zelto_base/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(Text, LowerIsFullUnicodeLowerCasing) {
  for (const auto& [in, want] : std::vector<std::pair<std::string, std::string>>{
           {"README.Md", "readme.md"},
           {"ÄÖÜ", "äöü"},
           {"İ", "i̇"},        // full mapping: i and a combining dot
           {"ΟΔΟΣ", "οδος"},  // final sigma by context
           {"ẞ", "ß"},
           {"\xff", "\xef\xbf\xbd"},  // invalid UTF-8 becomes U+FFFD
           {"", ""}}) {
    EXPECT_EQ(zelto_base::text::lower(in), want) << in;
  }
}

TEST(PathParts, CompareByComponents) {
  using zelto_base::path_parts::compare;
  std::vector<std::string> paths{"/a-b", "/a/b",   "a",  "/",         "./x", "../x",
                                 "/a",   "/a//b/", "/B", "/\xc3\xa9", "/z"};
  // The sort must be stable: "/a/b" and "/a//b/" compare equal, so only their input order fixes
  // their places in the expected list.
  std::stable_sort(paths.begin(), paths.end(),
                   [](const std::string& x, const std::string& y) { return compare(x, y) < 0; });
  // "/a/b" precedes "/a-b" because component "a" is shorter than "a-b", although '-' is a smaller
  // byte than '/'. Bytes compare as unsigned, which puts 0xC3 after "z".
  EXPECT_EQ(paths, (std::vector<std::string>{"/", "/B", "/a", "/a/b", "/a//b/", "/a-b", "/z",
                                             "/\xc3\xa9", "./x", "../x", "a"}));
  EXPECT_EQ(compare("/a//b/", "/a/b"), std::strong_ordering::equal);
  // An inner "." is ignored, but a leading one counts: "./x" sorts before "a" above, which a bare
  // "x" would not.
  EXPECT_EQ(compare("/a/./b", "/a/b"), std::strong_ordering::equal);
}

}  // namespace
