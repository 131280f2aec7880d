/*
 * Checks that path bytes become text either with replacement characters or not at all, and that
 * one path lies under another by whole components.
 */
#include "zelto_base/path_text.hpp"

#include <gtest/gtest.h>

using namespace zelto_base::path_text;

TEST(PathText, Utf8Validity) {
  EXPECT_TRUE(is_utf8("plain/é/日本/😀"));
  EXPECT_FALSE(is_utf8("\xff"));
  EXPECT_FALSE(is_utf8("\xc0\xaf"));          // overlong "/"
  EXPECT_FALSE(is_utf8("\xed\xa0\x80"));      // surrogate
  EXPECT_FALSE(is_utf8("\xf4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(is_utf8("\xe6\x97"));          // cut short
}

TEST(PathText, LossyAndExact) {
  EXPECT_EQ(lossy("a\xffz"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(exact("ok"), "ok");
  EXPECT_FALSE(exact("a\xff"));
}

TEST(PathText, KeysAndContainment) {
  EXPECT_EQ(key("/a/b//"), "/a/b");
  EXPECT_EQ(key("/"), "/");
  EXPECT_TRUE(under("/a/b/c", "/a/b/"));
  EXPECT_TRUE(under("/a/b", "/a/b"));
  // "/a/bc" starts with the characters of "/a/b", but its second component is "bc", so a plain
  // prefix test would wrongly accept it.
  EXPECT_FALSE(under("/a/bc", "/a/b"));
  EXPECT_FALSE(under("/A/b", "/a"));
  EXPECT_TRUE(under("/x", "/"));
}
