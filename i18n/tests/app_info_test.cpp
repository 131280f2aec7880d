/*
 * Checks the JSON reply of app_info against the embedded catalogues: its members and their order,
 * how a language code is resolved, and how absent or badly encoded facts appear. The tests share
 * one set of facts and change single fields where a case needs it.
 */
#include "zelto_i18n/app_info.hpp"

#include "zelto_i18n/catalogue.hpp"
#include "zelto_i18n/i18n.hpp"

#include <gtest/gtest.h>

using zelto_i18n::AppFacts;
using zelto_i18n::Locale;

namespace {

AppFacts facts() {
  AppFacts f;
  f.version = "1.1.0";
  f.device_name = "ana-laptop";
  f.downloads = "/home/ana/Downloads";
  f.data_dir = "/home/ana/.local/share/Zelto";
  f.mpv = true;
  return f;
}

}  // namespace

TEST(AppInfo, MembersInOrderWithEveryTextOfTheChosenLanguage) {
  const auto info = zelto_i18n::app_info("ja", facts());
  std::vector<std::string> keys;
  for (const auto& [k, v] : info.items()) keys.push_back(k);
  // The comparison covers order too, which holds because the reply is an ordered_json.
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "device_name", "downloads", "platform",
                                            "locale", "locales", "texts", "mpv", "data_dir"}));
  EXPECT_EQ(info["version"], "1.1.0");
  EXPECT_EQ(info["device_name"], "ana-laptop");
  EXPECT_EQ(info["downloads"], "/home/ana/Downloads");
  EXPECT_EQ(info["platform"], "linux");
  EXPECT_EQ(info["locale"], "ja");
  EXPECT_EQ(info["mpv"], true);
  EXPECT_EQ(info["data_dir"], "/home/ana/.local/share/Zelto");
  EXPECT_EQ(info["locales"].dump(),
            R"([["ko","한국어"],["en","English"],["ja","日本語"],["zh","简体中文"],)"
            R"(["es","Español"],["pt","Português"],["fr","Français"],["de","Deutsch"]])");

  const auto ids = zelto_i18n::message_ids(zelto_i18n::catalogue_file(Locale::English));
  // all() leaves out messages without a value and message_ids does not, so equal sizes also show
  // that each English message has one.
  ASSERT_EQ(info["texts"].size(), ids.size());
  const zelto_i18n::I18n ja(Locale::Japanese);
  for (const auto& id : ids) {
    // Must stop the test on failure, because reading a missing key from a const JSON object is
    // undefined.
    ASSERT_TRUE(info["texts"].contains(id)) << id;
    EXPECT_EQ(info["texts"][id], ja.t(id)) << id;
  }
}

TEST(AppInfo, LanguageResolution) {
  struct Case {
    std::optional<std::string_view> lang;
    const char* locale;
    const char* quit;
  };
  // The region in "en-GB" is dropped, while the unknown "ru" and a missing language both fall back
  // to Korean.
  const Case cases[] = {
      {"en-GB", "en", "Quit"}, {"ru", "ko", "끝내기"}, {std::nullopt, "ko", "끝내기"},
      {"de", "de", "Beenden"}, {"", "ko", "끝내기"},
  };
  for (const auto& c : cases) {
    const auto info = zelto_i18n::app_info(c.lang, facts());
    EXPECT_EQ(info["locale"], c.locale);
    // The locale member alone could be right while the texts came from another language, so one
    // translated text is checked as well.
    EXPECT_EQ(info["texts"]["tray-quit"], c.quit);
    EXPECT_EQ(info["locales"].size(), 8u);
    EXPECT_EQ(info["locales"][0][0], "ko");
  }
}

TEST(AppInfo, WithoutHomeOrPlayerAndWithOddPathBytes) {
  AppFacts f = facts();
  f.downloads.reset();
  f.mpv = false;
  // The byte 0xE9 alone is not valid UTF-8. It stands last because \x would take in any hex digits
  // after it.
  f.data_dir = "/data/caf\xe9";
  const auto info = zelto_i18n::app_info("fr", f);
  EXPECT_TRUE(info["downloads"].is_null());
  EXPECT_EQ(info["mpv"], false);
  // The stray byte comes back as the replacement character U+FFFD, so the reply stays valid UTF-8.
  EXPECT_EQ(info["data_dir"], "/data/caf\uFFFD");
  EXPECT_EQ(info["platform"], "linux");
  EXPECT_EQ(info["texts"].size(),
            zelto_i18n::message_ids(zelto_i18n::catalogue_file(Locale::English)).size());
}
