#include "zelto_base/text.hpp"

#include <gtest/gtest.h>

namespace {

using zelto_base::text::debug_quoted;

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
    EXPECT_EQ(debug_quoted(c.in), c.out) << c.in;
  }
}

}  // namespace
