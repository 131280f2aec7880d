#include "zelto_affinity/token.hpp"

#include "zelto_affinity/text.hpp"

#include <gtest/gtest.h>

namespace zelto_affinity::token {
namespace {

TEST(GlobMatch, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.PSD", "Cover.psd", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"x*y", "x*zy", false},  // the literal "*" is matched first, then "z" fails
      {"x*y", "xzzy", true},
      {"**", "", true},
      {"", "", true},
      {"?", "", false},
      {"", "a", false},
      {"appmanifest_*.acf", "appmanifest_570.acf", true},
      {"0? *", "01 Intro.mp3", true},
      {"0?-*", "01 Intro.mp3", false},
      {"*녹화*", "화면 녹화 1.mp4", true},
      {"?", "녹", true},             // one character, three bytes
      {"*.ÉTÉ", "photo.été", true},  // non-ASCII letters fold too
      {"steam_api*.dll", "STEAM_API64.DLL", true},
      {"*.s0?e??*", "show.s01e02.mkv", true},
      {"*abc*", "*xabc", false},  // the leading "*" is taken as a literal, nothing to go back to
      {"*abc*", "xxabcxx", true},
      {"*bc*bc", "abcbc", true},
      {"a*b?", "ab", false},
      {"a*b?", "abbc", true},
      {"20\?\?-\?\?-\?\? \?\?-\?\?-\?\?.*", "2023-05-01 10-20-30.mp4", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glob_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
    // The prepared glob gives the same answers.
    Glob g(c.pattern);
    EXPECT_EQ(g.matches(text::chars(text::lower(c.name))), c.match) << c.pattern << " / " << c.name;
  }
}

TEST(NameHas, Table) {
  struct Case {
    const char* name;
    const char* token;
    bool has;
  };
  const Case cases[] = {
      {"My_Game_Files", " GAME ", true},
      {"Game Saves", "game", true},
      {"gamedata", "game", false},   // whole words only, no substring fallback
      {"내게임폴더", "게임", true},  // Hangul: substring
      {"ゲーム集", "ゲーム", true},
      {"my steam apps", "steam apps", true},  // a blank: substring
      {"steam-apps", "steam apps", false},
      {"x264.rip", "h.264", false},
      {"Movie.H.264.mkv", "h.264", true},
      {"anything", "   ", false},
      {"anything", "", false},
      {"MÚSICA", "música", true},  // non-ASCII case folds on both sides
      {"Música-2020", "música", true},
      {"Fotos", "FOTOS", true},
      {"ÖL", "öl", true},
      {"Gruß", "gruß", true},
      {"tv.shows", "tv shows", false},
      {"2160p", "2160p", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name_has(c.name, c.token), c.has) << c.name << " / " << c.token;
  }
}

}  // namespace
}  // namespace zelto_affinity::token
