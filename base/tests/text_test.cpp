// Unicode lower-casing and character classes.
#include "zelto_base/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace text = zelto_base::text;

TEST(Text, FullLowerCasing) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Sigma depends on its place: in "ΣΟΦΟΣ" the first becomes σ and the last ς. The "a\xFF" literal
  // is split because B would otherwise be taken as a further hex digit.
  const std::vector<Case> cases = {
      {"ABC def", "abc def"},
      {"LÖSCHEN", "löschen"},
      {"İstanbul", "i\u0307stanbul"},  // full mapping, no Turkish rules
      {"ΣΟΦΟΣ", "σοφος"},              // final sigma
      {"ẞ", "ß"},
      {"사진 ＡＢＣ", "사진 ａｂｃ"},
      {"a\xFF"
       "B",
       "a\uFFFD"
       "b"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::lower(c.in), c.out) << c.in;
}

TEST(Text, AsciiLowerAndReplace) {
  EXPECT_EQ(text::ascii_lower("GAME Ö"), "game Ö");
  EXPECT_EQ(text::replace_all("/h/{USER}/{USER}", "{USER}", "me"), "/h/me/me");
  // A replacement that holds the pattern is not replaced again.
  EXPECT_EQ(text::replace_all("{USER}", "{USER}", "{USER}{USER}"), "{USER}{USER}");
  // An empty pattern leaves the text unchanged; a search for it would match at every position.
  EXPECT_EQ(text::replace_all("abc", "", "x"), "abc");
  EXPECT_EQ(text::replace_all("/{USER}/", "{USER}", ""), "//");
}

TEST(Text, CutAtCharacterBoundaries) {
  // "가" is three bytes: a cut inside it leaves the whole character out.
  EXPECT_EQ(text::cut_bytes("ab가c", 4), "ab");
  // Two bytes for "ab" and three for "가" make exactly 5, so the character just fits.
  EXPECT_EQ(text::cut_bytes("ab가c", 5), "ab가");
  EXPECT_EQ(text::cut_bytes("ab", 5), "ab");
  EXPECT_EQ(text::cut_bytes("가", 0), "");
  EXPECT_EQ(text::shorten("abcdef", 6, 2), "abcdef");
  // The second argument is the length allowed in bytes, the third the length kept once that is
  // exceeded: 7 bytes are more than 6, so 2 remain and the ellipsis is added to them.
  EXPECT_EQ(text::shorten("abcdefg", 6, 2), "ab\u2026");
  // The text has 9 bytes, more than 8, and a cut at 5 falls inside the second character, so only
  // the first is kept.
  EXPECT_EQ(text::shorten("가나다", 8, 5), "가\u2026");
}

TEST(Text, CharacterClasses) {
  EXPECT_TRUE(text::is_alphabetic(U'a'));
  EXPECT_TRUE(text::is_alphabetic(U'사'));
  EXPECT_TRUE(text::is_alphabetic(U'漢'));
  EXPECT_TRUE(text::is_alphabetic(U'カ'));
  EXPECT_FALSE(text::is_alphabetic(U'3'));
  EXPECT_TRUE(text::is_alphanumeric(U'3'));
  EXPECT_TRUE(text::is_alphanumeric(U'Ⅻ'));  // a letter number
  EXPECT_TRUE(text::is_alphanumeric(U'²'));
  for (char32_t c : {U' ', U'.', U'-', U'$', U'~', U'_', U'、'}) {
    EXPECT_FALSE(text::is_alphanumeric(c)) << static_cast<unsigned>(c);
  }

  const std::string s = "a\xFF사";
  std::size_t at = 0;
  EXPECT_EQ(text::next_char(s, at), U'a');
  // The invalid byte is consumed alone and yields U+FFFD, moving the position from 1 to 2; the
  // next character then takes three bytes and ends the string.
  EXPECT_EQ(text::next_char(s, at), U'\uFFFD');
  EXPECT_EQ(at, 2U);
  EXPECT_EQ(text::next_char(s, at), U'사');
  EXPECT_EQ(at, s.size());
}

TEST(Text, DebugQuotedEscapesWhatDoesNotPrint) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c : std::vector<Case>{
           {"/home/me/사진 2024.jpg", "\"/home/me/사진 2024.jpg\""},
           {"a\"b\\c", "\"a\\\"b\\\\c\""},
           {"l\nr\rt\tz", "\"l\\nr\\rt\\tz\""},
           {std::string("n\0x", 3), "\"n\\0x\""},
           {"\x01\x7f", "\"\\u{1}\\u{7f}\""},
           {"e\xcc\x81", "\"e\\u{301}\""},  // a combining mark
           {"zero\xe2\x80\x8bwidth", "\"zero\\u{200b}width\""},
           {"bad\xff\xfe!", "\"bad\\xFF\\xFE!\""},  // each byte that is not UTF-8
           {"\xe2\x82", "\"\\xE2\\x82\""},          // a cut sequence
           {"", "\"\""},
       }) {
    EXPECT_EQ(text::debug_quoted(c.in), c.out) << c.in;
  }
}

}  // namespace
