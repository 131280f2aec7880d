// What a subtitle's name and text say: tags, the language pick, and the script guess.
#include "zelto_desktop_lib/subtitle/tags.hpp"
#include "zelto_desktop_lib/subtitle/text_language.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using zelto_desktop_lib::subtitle::parse_tags;

struct TagCase {
  std::string text;
  std::optional<std::string> lang;
  bool sdh;
  bool forced;
};

TEST(SubtitleTags, NamesGiveLanguageAndKind) {
  const std::vector<TagCase> cases = {
      {"", std::nullopt, false, false},
      {".en", "en", false, false},
      {".en.sdh", "en", true, false},
      {".en.hi", "en", true, false},  // hi beside a language: hearing-impaired
      {".hi", "hi", false, false},    // alone: Hindi
      {".ko.forced", "ko", false, true},
      {"_KOR", "ko", false, false},  // code alias, any case
      {" (sdh)", std::nullopt, true, false},
      {".english", "en", false, false},
      {"2_english", "en", false, false},
      {".Français", "fr", false, false},  // full lower-casing of a language name
      {".한국어", "ko", false, false},
      {".pt.br", "pt", false, false},  // a region after the language
      {".ger.cc", "de", true, false},
      {".fil", "fil", false, false},
      {".tgl", "fil", false, false},
      {".x.foreign", std::nullopt, false, true},
      {".forced.default", std::nullopt, false, true},
      {"[eng]+[spa]", "es", false, false},   // the last code wins
      {".english.spa", "en", false, false},  // a language name beats any code
      {".zz", std::nullopt, false, false},
      {".br", std::nullopt, false, false},  // nothing before the unknown two letters
      {".1080p", std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    const auto t = parse_tags(c.text);
    EXPECT_EQ(t.lang, c.lang) << c.text;
    EXPECT_EQ(t.sdh, c.sdh) << c.text;
    EXPECT_EQ(t.forced, c.forced) << c.text;
  }
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(SubtitleTags, TextGuessCountsScripts) {
  using zelto_desktop_lib::subtitle::language_of_text;
  const std::string hangul = "가", han = "中", kana = "の", thai = "ก", arabic = "ب", hebrew = "ש",
                    greek = "λ";
  struct Guess {
    std::string text;
    std::optional<std::string> lang;
  };
  const std::vector<Guess> cases = {
      {repeat(hangul, 25) + repeat(han, 30), "zh"},
      {repeat(hangul, 30) + repeat(han, 30), "zh"},  // a tie goes to the later script
      {repeat(kana, 25) + repeat(han, 90), "ja"},
      {repeat(kana, 25) + repeat(han, 120), "zh"},
      {repeat(kana + hangul + han + thai + arabic + hebrew + greek, 19), std::nullopt},
      {repeat(hangul, 20) + "Hello", "ko"},
      {repeat(greek, 21) + repeat(hebrew, 20), "el"},
      {"plain Latin text", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(language_of_text(c.text), c.lang) << c.text;
}

}  // namespace
