/*
 * Checks how I18n finds and fills texts, and how tr_count picks a plural form from a language code
 * and a count. Fallback is tested on two small bundles from make, where the expected texts are in
 * view; the other tests read the carried catalogue. Where the exact wording does not matter, they
 * compare shapes, search for the number or set one result against another.
 */
#include "zelto_i18n/i18n.hpp"

#include "zelto_i18n/app_info.hpp"
#include "zelto_i18n/catalogue.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace fluent = zelto_i18n::fluent;
using zelto_i18n::I18n;
using zelto_i18n::Locale;

namespace {

// Both results are dereferenced at once, so ftl must parse and must not repeat an id.
fluent::Bundle make(Locale locale, std::string_view ftl) {
  auto res = fluent::parse(ftl);
  EXPECT_TRUE(res.has_value());
  return std::move(*fluent::Bundle::make(locale, std::move(*res)));
}

// The wording of a count text with its number taken out.
std::string shape(const std::string& text) {
  // A whole run of digits becomes one mark, so "2 folders" and "12 folders" have the same shape
  // while "1 folder" differs.
  return std::regex_replace(text, std::regex("[0-9]+"), "#");
}

}  // namespace

TEST(I18n, LookupFallsBackToEnglishThenToTheId) {
  // The first bundle is the chosen language and the second is the English fallback.
  const I18n tr(make(Locale::French, "a = Bonjour { $name }\nonly-attr =\n    .x = y\n"),
                make(Locale::English, "a = Hello\nb = Only English { $n }\nonly-attr = Plain\n"));
  EXPECT_EQ(tr.locale(), Locale::French);
  EXPECT_EQ(tr.t_args("a", {{"name", std::string("Léa")}}), "Bonjour Léa");
  EXPECT_EQ(tr.t("b"), "Only English {$n}");
  // The French message exists but has only an attribute, so it counts as absent and the English
  // value is used.
  EXPECT_EQ(tr.t("only-attr"), "Plain");
  EXPECT_EQ(tr.t("not-anywhere"), "not-anywhere");
  const auto all = tr.all();
  // The list holds each English id once, with the French text where there is one; "b" is there
  // although French lacks it.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], (std::pair<std::string, std::string>("a", "Bonjour {$name}")));
  EXPECT_EQ(all[2].second, "Plain");
}

TEST(I18n, CarriedCatalogueFillsArguments) {
  EXPECT_EQ(
      I18n(Locale::English)
          .t_args("ai-qiv-summary",
                  {{"preset", std::string("Free up space")}, {"picked", 2.0}, {"total", 9.0}}),
      "Free up space — picked 2 of 9 candidates.");
  EXPECT_EQ(I18n(Locale::English).t_args("dup-plan-summary", {{"count", 12.0}}),
            "Move 12 items to the holding folder");
  const std::string ko = I18n(Locale::Korean).t_args("dup-plan-summary", {{"count", 12.0}});
  // The Korean wording is left open: the number must appear and no unfilled reference may remain.
  EXPECT_NE(ko.find("12"), std::string::npos);
  EXPECT_EQ(ko.find("{$"), std::string::npos);
}

TEST(TrCount, PluralFormsFollowEachLanguage) {
  struct Case {
    const char* lang;
    std::uint32_t a, b;
    bool same;
  };
  // The flag "same" tells whether counts a and b share a plural form. French 0 and 1 are both
  // "one", so true; English 0 and 1 are "other" and "one", so false.
  const Case cases[] = {
      {"fr", 0, 1, true},  {"fr", 1, 2, false}, {"en", 0, 2, true},  {"en", 0, 1, false},
      {"en", 1, 2, false}, {"pt", 0, 1, true},  {"pt", 1, 2, false}, {"es", 0, 1, false},
      {"es", 1, 2, false}, {"de", 0, 1, false}, {"de", 0, 2, true},  {"ko", 0, 1, true},
      {"ko", 1, 2, true},  {"ja", 1, 2, true},  {"zh", 1, 2, true},
  };
  // German "Ordner" has one form for both categories, so category-summary is left out here.
  for (const char* id : {"plan-done", "plan-undone"}) {
    for (const auto& c : cases) {
      const auto ta = zelto_i18n::tr_count(c.lang, id, c.a);
      const auto tb = zelto_i18n::tr_count(c.lang, id, c.b);
      // Comparing the two equalities catches both a form that should differ and one that should
      // not.
      EXPECT_EQ(shape(ta) == shape(tb), c.same) << id << ' ' << c.lang << ": " << ta << " / " << tb;
      EXPECT_NE(ta.find(std::to_string(c.a)), std::string::npos) << ta;
    }
  }
}

TEST(TrCount, CategorySummaryChoosesItsVariant) {
  EXPECT_EQ(zelto_i18n::tr_count("en", "category-summary", 1), "1 folder");
  EXPECT_EQ(zelto_i18n::tr_count("en", "category-summary", 0), "0 folders");
  // French and Portuguese treat 0 as singular, hence "dossier" and "pasta", while Spanish takes
  // the plural "carpetas".
  EXPECT_EQ(zelto_i18n::tr_count("fr", "category-summary", 0), "0 dossier");
  EXPECT_EQ(zelto_i18n::tr_count("pt", "category-summary", 0), "0 pasta");
  EXPECT_EQ(zelto_i18n::tr_count("es", "category-summary", 0), "0 carpetas");
  EXPECT_EQ(zelto_i18n::tr_count("de", "category-summary", 1), "1 Ordner");
}

TEST(TrCount, LanguageDefaultsAndUnknownIds) {
  // Only the part before the separator counts, so "en-GB" reads the English catalogue.
  EXPECT_EQ(zelto_i18n::tr_count("en", "plan-done", 1),
            zelto_i18n::tr_count("en-GB", "plan-done", 1));
  // No language at all and a language that is not carried both end in Korean.
  EXPECT_EQ(zelto_i18n::tr_count(std::nullopt, "plan-done", 3),
            zelto_i18n::tr_count("ko", "plan-done", 3));
  EXPECT_EQ(zelto_i18n::tr_count("ru", "plan-done", 3), zelto_i18n::tr_count("ko", "plan-done", 3));
  EXPECT_EQ(zelto_i18n::tr_count("fr", "no-such-message", 5), "no-such-message");
  // The largest unsigned 32-bit count must keep all its digits.
  EXPECT_NE(zelto_i18n::tr_count("en", "plan-done", 4294967295u).find("4294967295"),
            std::string::npos);
}

TEST(I18n, AllKeepsCountReferencesInTheDefaultVariant) {
  const auto english = zelto_i18n::message_ids(zelto_i18n::catalogue_file(Locale::English));
  for (Locale l : Locale::all()) {
    const auto all = I18n(l).all();
    ASSERT_EQ(all.size(), english.size()) << l.code();
    // Order matters as well as content: entry i has the same id in every language.
    for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i].first, english[i]);
  }
  for (const auto& [id, text] : I18n(Locale::Japanese).all()) {
    if (id != "plan-done") continue;
    EXPECT_NE(text.find("{$count}"), std::string::npos) << text;
  }
  // Texts from all() are formatted without arguments, so a select expression gives its default
  // variant. English 5 is "other", the default, so putting 5 into that text must equal what
  // tr_count returns.
  for (const auto& [id, text] : I18n(Locale::English).all()) {
    if (id != "plan-done") continue;
    std::string filled = text;
    const auto at = filled.find("{$count}");
    ASSERT_NE(at, std::string::npos) << text;
    // The reference "{$count}" is 8 characters long.
    filled.replace(at, 8, "5");
    EXPECT_EQ(filled, zelto_i18n::tr_count("en", id, 5));
  }
}
