/*
 * Pins the clean-up of names at three levels: one value, one path component, and a path cut into
 * components. A failing table row prints its input.
 */
#include "zelto_rename/sanitize.hpp"

#include <gtest/gtest.h>

namespace zelto_rename::sanitize {
namespace {

// A colon before a space becomes " - " and any other here a bare hyphen, so "a:b:" gives "a-b-".
// Control characters turn into spaces first, then runs shrink.
TEST(CleanValue, ReplacesForbiddenCharacters) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"say \"hi\"", "say 'hi'"},
      {"a*b?c", "abc"},
      {"a/b\\c|d", "a-b-c-d"},
      {"Title: Sub", "Title - Sub"},
      {"a:b:", "a-b-"},
      {"<x>", "(x)"},
      {"a\tb\nc\u0085d", "a b c d"},
      {"  many   spaces\u3000 ", "many spaces"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_value(c.in), c.out) << c.in;
}

// The device name is matched before the dot, ignoring case and outer spaces, so "Con .txt" gains
// an underscore. "..." comes back empty.
TEST(SanitizeComponent, TrailingDotsAndDeviceNames) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"con.txt", "_con.txt"},
      {"Con .txt", "_Con .txt"},
      {"nul", "_nul"},
      {"lpt9.log", "_lpt9.log"},
      {"conin$.txt", "_conin$.txt"},
      {"CONOUT$", "_CONOUT$"},
      {" CON", "_CON"},
      {"COM0", "COM0"},
      {"LPT10", "LPT10"},
      {"CONX", "CONX"},
      {"CONIN", "CONIN"},
      {"report. . .", "report"},
      {"...", ""},
      {"a..b", "a..b"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_component(c.in), c.out) << c.in;
}

// Dot-only pieces vanish too, so "../../ax.txt" cannot climb out of its folder.
TEST(SplitComponents, DropsEmptyPieces) {
  EXPECT_EQ(split_components("a//b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split_components("../../ax.txt"), (std::vector<std::string>{"ax.txt"}));
  EXPECT_TRUE(split_components("/ . /").empty());
}

}  // namespace
}  // namespace zelto_rename::sanitize
