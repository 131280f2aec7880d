#include "zelto_affinity/text.hpp"

#include <gtest/gtest.h>

namespace zelto_affinity::text {
namespace {

TEST(Lower, FoldsBeyondAscii) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"MUSIC", "music"},
      {"Ärger ÖL", "ärger öl"},
      {"ΑΣ", "ας"},          // final sigma takes its final form
      {"İ", "i\u0307"},      // one character becomes two
      {"ＡＢＣ", "ａｂｃ"},  // full-width letters
      {"ДИСКИ", "диски"},
      {"음악", "음악"},  // no case: unchanged
      {"", ""},
      {"\xC3\x84\xFFX", "\xC3\xA4\xFFx"},  // ill-formed bytes pass through, the rest folds
  };
  for (const auto& c : cases) EXPECT_EQ(lower(c.in), c.out) << c.in;
}

TEST(Trim, RemovesUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim("  game \t"), "game");
  EXPECT_EQ(trim("\u3000게임\u00A0"), "게임");  // ideographic space, no-break space
  EXPECT_EQ(trim("\u2003a b\u2029"), "a b");
  EXPECT_EQ(trim("\u200Bx"), "\u200Bx");  // zero-width space is not White_Space
  EXPECT_EQ(trim(" \u3000 "), "");
}

TEST(Chars, IllFormedBytesBecomeReplacement) {
  EXPECT_EQ(chars("a\xFF"
                  "b"),
            U"a\uFFFDb");
  EXPECT_EQ(chars("é"), U"é");
}

}  // namespace
}  // namespace zelto_affinity::text
