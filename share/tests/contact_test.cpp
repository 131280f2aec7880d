/*
 * Checks the contact normaliser, the phone number test, the language helpers and the nickname
 * generator against tables of inputs and expected results. For the normaliser, norm() folds a
 * value and a refusal into one string, so a single table row can expect either. The tests share no
 * state and touch no files. Several rows fix the order of the rules, because an input that breaks
 * two of them must be refused for the expected one.
 */
#include "zelto_share/contact.hpp"
#include "zelto_share/nickname.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zelto_share::contact;
using zelto_share::nickname::is_valid;
using zelto_share::nickname::suggest;

// The canonical value, or "!" and the refusal's code.
std::string norm(Method m, std::string_view raw) {
  auto r = normalize(m, raw);
  // Without the mark, a handle spelled "phone" would look the same as the refusal "phone".
  if (!r) return "!" + std::string(error_code(r.error()));
  return *r;
}

// One row of the table; out is written in the form norm() returns, so "!format" expects a refusal.
struct Case {
  Method method;
  std::string in;
  std::string out;
};

TEST(ShareContact, Normalize) {
  using M = Method;
  // Long enough to break the length rule that comes before the method's own rules.
  const std::string long_value(257, 'a');
  const std::vector<Case> cases = {
      // the rules before any method's own
      {M::Email, " \t\n", "!empty"},
      {M::Discord, "\u3000", "!empty"},
      {M::Discord, long_value, "!too_long"},
      {M::Viber, "https://viber.me/x", "!phone"},
      {M::Viber, "someone", "!phone"},
      // links
      {M::Telegram, "http://t.me/john_doe", "!url_scheme"},
      {M::Email, "ftp://example.com/x", "!url_scheme"},
      {M::Telegram, "HTTPS://T.me/John_Doe", "https://t.me/John_Doe"},
      {M::Telegram, "https://t.me", "!format"},
      {M::Telegram, "https://t.me/", "!format"},
      {M::Telegram, "https://", "!url_domain"},
      {M::Telegram, "https://user@t.me/x", "!url_domain"},
      {M::Telegram, "https://t.me:443/x", "!url_domain"},
      {M::Telegram, "https://evil.example/t.me", "!url_domain"},
      {M::Telegram, "https://t.me/x y", "!format"},
      {M::Telegram, "https://t.me/x<y", "!format"},
      {M::Email, "https://mail.example.com/x", "!url_domain"},
      {M::Discord, "WWW.Discord.com/Invite?x=Y", "https://www.discord.com/Invite?x=Y"},
      {M::Discord, "discord.gg/AbC", "https://discord.gg/AbC"},
      {M::Discord, "team/abc", "!format"},  // no "." before the "/": no link, a bad handle
      {M::Line, "www.line.me", "!format"},
      {M::Telegram, "https://t.me/+123456", "!phone"},
      {M::Telegram, "https://t.me/+12345", "https://t.me/+12345"},
      {M::Telegram, "https://t.me/+AbCdEf", "https://t.me/+AbCdEf"},
      {M::WhatsApp, "https://wa.me/4915112345678", "!phone"},
      {M::WhatsApp, "https://wa.me/+4915112345678", "!phone"},
      {M::WhatsApp, "wa.me/message/ABC123", "https://wa.me/message/ABC123"},
      {M::WhatsApp, "https://chat.whatsapp.com/123456789", "https://chat.whatsapp.com/123456789"},
      {M::Signal, "https://signal.me/#p/+4915112345678", "!phone"},
      {M::Signal, "https://signal.me/#eu/abc", "https://signal.me/#eu/abc"},
      {M::KakaoTalk, "https://qr.kakao.com/talk/x", "https://qr.kakao.com/talk/x"},
      // e-mail
      {M::Email, "Jo.Doe@Example.COM", "Jo.Doe@example.com"},
      {M::Email, "jo@ÉXAMPLE.de", "jo@éxample.de"},
      {M::Email, ".jo@example.com", "!format"},
      {M::Email, "jo.@example.com", "!format"},
      {M::Email, "j..o@example.com", "!format"},
      {M::Email, "a@b@example.com", "!format"},
      {M::Email, "jo@localhost", "!format"},
      {M::Email, "jo@example.c", "!format"},
      {M::Email, "jo@-x.com", "!format"},
      {M::GoogleChat, "name@gmail.com", "name@gmail.com"},
      // telegram
      {M::Telegram, "john_doe", "@john_doe"},
      {M::Telegram, "@john_doe", "@john_doe"},
      {M::Telegram, "@@john_doe", "!format"},
      {M::Telegram, "john", "!format"},
      {M::Telegram, "1john", "!format"},
      {M::Telegram, "+49 151 1234 5678", "!phone"},
      // handles
      {M::Discord, "a", "!format"},
      {M::Discord, std::string(65, 'x'), "!too_long"},
      {M::Discord, "ab\"c", "!format"},
      {M::Line, "010-1234-5678", "!phone"},
      {M::KakaoTalk, "MyHandle", "MyHandle"},
      // qq, threema, matrix
      {M::Qq, "12345", "12345"},
      {M::Qq, "01234", "!format"},
      {M::Qq, "1234", "!format"},
      {M::Qq, "1234567890123", "!format"},
      {M::Threema, "abcd1234", "ABCD1234"},
      {M::Threema, "abcd123", "!format"},
      {M::Threema, "abcd12345", "!format"},
      {M::Matrix, "@Alice:Example.ORG:8448", "@Alice:example.org:8448"},
      {M::Matrix, "@alice", "!format"},
      {M::Matrix, "@:example.org", "!format"},
      {M::Matrix, "alice:example.org", "!format"},
      // whats_app and signal
      {M::WhatsApp, "john", "!phone"},
      {M::Signal, "name.01", "name.01"},
      {M::Signal, "123-4567", "!phone"},
      {M::Signal, "+", "!format"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the message names the method and
  // input of the row that failed.
  for (const auto& c : cases) {
    EXPECT_EQ(norm(c.method, c.in), c.out) << method_name(c.method) << " " << c.in;
  }
  // 254 bytes pass, 255 do not, whatever the labels.
  const std::string domain = std::string(62, 'b') + "." + std::string(62, 'c') + ".";
  // The length is 64 + 1 + 126 + 59 + 4 = 254. The labels have 62, 62 and 59 characters, below the
  // 63 that DNS allows, so the total length is what decides when one more "d" is added.
  const std::string ok = std::string(64, 'a') + "@" + domain + std::string(59, 'd') + ".com";
  ASSERT_EQ(ok.size(), 254u);
  // The address is already in lower case, so it must come back unchanged.
  EXPECT_EQ(norm(Method::Email, ok), ok);
  EXPECT_EQ(
      norm(Method::Email, std::string(64, 'a') + "@" + domain + std::string(60, 'd') + ".com"),
      "!format");
}

TEST(ShareContact, IsNumber) {
  // Spaces, brackets and hyphens do not count as digits. Without a plus sign, eight digits are too
  // few when they start with 1 but enough when they start with 0; ten digits are enough either
  // way, and sixteen are too many. A single letter makes the text no number.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"+", false},         {"+1 (555) 123-4567", true}, {"12345678", false},
      {"01234567", true},   {"1234567890", true},        {"1234567890123456", false},
      {"12345678a", false}, {"  +4915112345678 ", true}, {"", false},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(is_number(in), want) << in;
}

TEST(ShareContact, LanguagesAndRecommendations) {
  // The region after "-" or "_" is cut off and case is ignored. "kor" is not shortened to "ko": a
  // language outside the supported set, such as "it", falls back to "en".
  for (const auto& [in, want] : std::vector<std::pair<std::string, std::string>>{{"ko", "ko"},
                                                                                 {"ko-KR", "ko"},
                                                                                 {"PT_br", "pt"},
                                                                                 {"zh-Hant", "zh"},
                                                                                 {"kor", "en"},
                                                                                 {"", "en"},
                                                                                 {"en", "en"},
                                                                                 {"it", "en"}}) {
    EXPECT_EQ(base_language(in), want) << in;
  }
  auto names = [](std::string_view locale) {
    std::string s;
    // Each name is followed by a space, the last one included, which is why the expected strings
    // end with one.
    for (const auto m : recommended(locale)) s += std::string(method_name(m)) + " ";
    return s;
  };
  // The region must not matter: "de-AT" gets the German order.
  EXPECT_EQ(names("de-AT"),
            "telegram signal threema email whats_app matrix kakao_talk line we_chat qq discord "
            "google_chat messenger ");
  EXPECT_EQ(names("ko"),
            "telegram signal kakao_talk email line discord we_chat qq whats_app google_chat "
            "messenger threema matrix ");
  // "xx" stands for an unknown language, which must still get a full list.
  for (const auto* locale : {"ko", "ja", "zh", "es", "pt", "fr", "de", "en", "xx"}) {
    const auto list = recommended(locale);
    EXPECT_EQ(list.size(), 13u) << locale;
    // Viber is left out of the recommendations for each of these languages; the normaliser table
    // above refuses its input as a phone number.
    EXPECT_EQ(std::count(list.begin(), list.end(), Method::Viber), 0) << locale;
  }
}

TEST(ShareNickname, SuggestAndCheck) {
  // The same language and seed give the same name. These two fixed results change when the word
  // lists change or the seed is used differently, even if the names stay valid.
  EXPECT_EQ(suggest("en", 0), "MerryOrchid74");
  EXPECT_EQ(suggest("es", 0), "LeonNoble74");
  for (std::uint64_t seed = 0; seed < 2000; ++seed) {
    EXPECT_EQ(suggest("ko", seed), suggest("ko-KR", seed));
    for (const auto* lang : {"ko", "ja", "zh", "de", "es", "pt", "fr", "en"}) {
      // The factor spreads the seeds from 0 up to 1999 * 7919 = 15830081 instead of testing
      // neighbours alone. ASSERT ends the test at the first bad name, so one faulty list does not
      // print thousands of failures.
      ASSERT_TRUE(is_valid(suggest(lang, seed * 7919))) << lang << " " << seed;
    }
  }
  // A name has 3 to 24 characters and does not start with a digit. Spaces and letters outside
  // ASCII are refused; "-" and "_" are allowed after the first letter.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"ab", false},
      {"1abc", false},
      {"ab c", false},
      {"abé", false},
      {"a-_", true},
      {std::string(24, 'a'), true},
      {std::string(25, 'a'), false},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(is_valid(in), want) << in;
}

}  // namespace
