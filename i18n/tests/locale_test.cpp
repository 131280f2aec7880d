/*
 * Checks that language codes map to the right Locale, that requests without a known language fall
 * back to Korean, and that the order of the languages stays fixed.
 */
#include "zelto_i18n/locale.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using zelto_i18n::Locale;

TEST(Locale, ParseTakesThePartBeforeTheFirstSeparator) {
  struct Case {
    std::string code;
    std::optional<Locale> want;
  };
  // Case is ignored, and "-", "_" and "." all end the language part. That part must match whole:
  // "eng" is refused, " en" is not trimmed, and "-en" has an empty part.
  const Case cases[] = {
      {"ko", Locale::Korean},
      {"en-US", Locale::English},
      {"en-GB", Locale::English},
      {"EN", Locale::English},
      {"pt_BR", Locale::Portuguese},
      {"ZH", Locale::Chinese},
      {"zh-Hans-CN", Locale::Chinese},
      {"de.UTF-8", Locale::German},
      {"ko_KR.UTF-8", Locale::Korean},
      {"Fr-ca", Locale::French},
      {"ja", Locale::Japanese},
      {"es-419", Locale::Spanish},
      {"", std::nullopt},
      {"x-en", std::nullopt},
      {"-en", std::nullopt},
      {"eng", std::nullopt},
      {"ru", std::nullopt},
      {" en", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Locale::parse(c.code), c.want) << '"' << c.code << '"';
  }
}

TEST(Locale, RequestsWithoutAKnownLanguageGetKorean) {
  EXPECT_EQ(Locale::of_request(std::nullopt), Locale::Korean);
  // Here parse finds no language, and of_request turns that into Korean.
  EXPECT_EQ(Locale::of_request("ru"), Locale::Korean);
  EXPECT_EQ(Locale::of_request(""), Locale::Korean);
  EXPECT_EQ(Locale::of_request("de-AT"), Locale::German);
}

TEST(Locale, FixedOrderWithCodesAndMenuNames) {
  const char* codes[] = {"ko", "en", "ja", "zh", "es", "pt", "fr", "de"};
  const char* names[] = {"한국어",  "English",   "日本語",   "简体中文",
                         "Español", "Português", "Français", "Deutsch"};
  const auto all = Locale::all();
  for (int i = 0; i < 8; ++i) {
    // The index is the position in all(); the catalogue tests pick files by these numbers, such as
    // 6 for French.
    EXPECT_EQ(all[i].index(), i);
    EXPECT_EQ(all[i].code(), codes[i]);
    EXPECT_EQ(all[i].name(), names[i]);
    EXPECT_EQ(Locale::parse(codes[i]), all[i]);
  }
}
