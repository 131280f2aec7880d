/*
 * Runs the Fluent parser, the bundle and the formatter on short inline texts, then the parser on
 * the English catalogue cut off at many lengths. Texts meant to work go through make, which parses
 * them and builds a bundle, and then mostly through fmt, which looks up one id and formats its
 * value. Faulty texts go to fluent::parse directly or through first_error, because a failed parse
 * yields a list of positioned messages in place of a resource. The tests share no state.
 */
#include "zelto_i18n/fluent.hpp"

#include "zelto_i18n/catalogue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fluent = zelto_i18n::fluent;
using zelto_i18n::Locale;

namespace {

// A failed parse is recorded with its first message, and the test goes on with an empty Resource.
// Bundle::make refuses duplicate ids, so ftl must not repeat one.
fluent::Bundle make(std::string_view ftl, Locale locale = Locale::English) {
  auto res = fluent::parse(ftl);
  EXPECT_TRUE(res.has_value()) << (res ? "" : res.error().front());
  auto b = fluent::Bundle::make(locale, res ? std::move(*res) : fluent::Resource{});
  EXPECT_TRUE(b.has_value());
  return std::move(*b);
}

// The value is dereferenced without a check of its own because find returns null for a message
// that has attributes alone, as AttributesAloneGiveNoValue shows.
std::string fmt(const fluent::Bundle& b, std::string_view id, const fluent::Args& args = {}) {
  const fluent::Message* m = b.find(id);
  if (!m) return "<none>";
  return b.format(*m->value, args);
}

// Success gives a marker text instead of an error, so a table of faults can also hold a text that
// must be accepted.
std::string first_error(std::string_view ftl) {
  auto res = fluent::parse(ftl);
  if (res) return "<parsed>";
  return res.error().front();
}

}  // namespace

TEST(FluentParse, TextArgumentsAndLiterals) {
  const auto b = make(
      "# comment\n"
      "## group comment\n"
      "plain = Just text\n"
      "args = Moved { $count } of {$total} to { $name }.\n"
      "braces = Use {\"{\"}date{\"}\"} and { \"\\u00e9\\\\\\\"\" } and { 42 }\n"
      "spaced   =   leading blanks go\n");
  EXPECT_EQ(fmt(b, "plain"), "Just text");
  EXPECT_EQ(fmt(b, "args", {{"count", 3.0}, {"total", 10.0}, {"name", std::string("Disk")}}),
            "Moved 3 of 10 to Disk.");
  // Once C++ has read its own escapes, the long literal reaches the parser as a Unicode escape, an
  // escaped backslash and an escaped quote, and comes out as three characters.
  EXPECT_EQ(fmt(b, "braces"), "Use {date} and é\\\" and 42");
  EXPECT_EQ(fmt(b, "spaced"), "leading blanks go");
  EXPECT_EQ(b.resource().messages.size(), 4u);
  EXPECT_EQ(b.resource().messages[1].line, 4);
}

TEST(FluentParse, MultilinePatternsLoseTheirCommonIndent) {
  const auto b = make(
      "block =\n"
      "    First line\n"
      "      indented more\n"
      "\n"
      "    after a blank line\n"
      "inline = starts here\n"
      "    and goes on   \n"
      "next = x\r\n");
  // The smallest indent, 4, is cut from the lines, so the one indented by 6 keeps 2 blanks. The
  // empty line does not lower that minimum to 0.
  EXPECT_EQ(fmt(b, "block"), "First line\n  indented more\n\nafter a blank line");
  // Text on the id's own line does not count towards the common indent, so the continuation loses
  // all 4 of its blanks. Blanks at the end of the pattern go too.
  EXPECT_EQ(fmt(b, "inline"), "starts here\nand goes on");
  EXPECT_EQ(fmt(b, "next"), "x");
}

TEST(FluentParse, AttributesAloneGiveNoValue) {
  const auto b = make(
      "only-attr =\n"
      "    .title = Tip\n"
      "both = Value\n"
      "    .title = Tip\n");
  EXPECT_EQ(b.find("only-attr"), nullptr);
  ASSERT_NE(b.find("both"), nullptr);
  EXPECT_EQ(fmt(b, "both"), "Value");
  EXPECT_EQ(b.find("both")->attributes.size(), 1u);
}

TEST(FluentParse, FaultsAreReportedWithTheirPosition) {
  struct Case {
    const char* ftl;
    const char* error;
  };
  const Case cases[] = {
      {"a = open { $x\n", "line 2 column 1: expected \"}\""},
      {"a = close } here\n", "line 1 column 11: unbalanced closing brace"},
      {"-term = x\n", "line 1 column 1: terms are not supported"},
      {"a = { -term }\n", "line 1 column 7: terms are not supported"},
      {"a = { other }\n", "line 1 column 12: message references are not supported"},
      {"a = { NUMBER($n) }\n", "line 1 column 13: functions are not supported"},
      {"a =\n", "line 1 column 4: message \"a\" has no value"},
      {"a = { $n ->\n  [one] x\n  [other] y\n}\n",
       "line 3 column 12: a select expression needs a default variant marked with \"*\""},
      {"a = { $n -> *[other] y\n}\n", "line 1 column 13: a variant must start on a new line"},
      {"a = \"unterminated\n", "<parsed>"},  // quotes in text are plain text
      {"a = { \"open\n}\n", "line 1 column 12: unterminated string literal"},
      {"  a = indented\n", "line 1 column 3: an entry must start at the beginning of a line"},
      {"#no space\n", "line 1 column 2: a comment needs a space after \"#\""},
      {"a = x\n[b] = y\n", "line 2 column 1: expected a message, a comment or a blank line"},
  };
  for (const auto& c : cases) EXPECT_EQ(first_error(c.ftl), c.error) << c.ftl;
}

TEST(FluentParse, AFaultSkipsOnlyItsOwnEntry) {
  // The open placeable of "c" is noticed on the next line, which still parses afterwards.
  auto res = fluent::parse("a = }\nb = fine\nc = { $x\nd = also fine\ne = {\n");
  ASSERT_FALSE(res);
  ASSERT_EQ(res.error().size(), 3u);
  EXPECT_TRUE(res.error()[0].starts_with("line 1 "));
  EXPECT_TRUE(res.error()[1].starts_with("line 4 column 1"));
  EXPECT_TRUE(res.error()[2].starts_with("line 6 "));
}

TEST(FluentBundle, DuplicateIdsAreRefused) {
  auto res = fluent::parse("a = one\nb = two\na = three\n");
  // The parser accepts a repeated id; only building the bundle refuses it.
  ASSERT_TRUE(res);
  auto b = fluent::Bundle::make(Locale::English, std::move(*res));
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error(), "메시지 ID 중복 없음");
}

TEST(FluentFormat, MissingArgumentsStayInBracesWithoutIsolationMarks) {
  const auto b = make("m = Hello { $name }, { $count } new\n");
  // A missing argument is written back without the blanks the source had inside its braces.
  EXPECT_EQ(fmt(b, "m"), "Hello {$name}, {$count} new");
  const std::string filled = fmt(b, "m", {{"name", std::string("Ana")}, {"count", 2.0}});
  EXPECT_EQ(filled, "Hello Ana, 2 new");
  EXPECT_EQ(filled.find("\u2068"), std::string::npos);
  // Large numbers get neither grouping nor an exponent, and argument order does not matter.
  EXPECT_EQ(fmt(b, "m", {{"count", 2.5}, {"name", 1234567.0}}), "Hello 1234567, 2.5 new");
}

TEST(FluentFormat, SelectorsPickByExactNumberThenPluralCategory) {
  constexpr std::string_view ftl =
      "m =\n"
      "    { $count ->\n"
      "        [0] none\n"
      "        [one] { $count } file\n"
      "       *[other] { $count } files\n"
      "    }\n"
      "kind = { $kind ->\n"
      "    [dir] folder\n"
      "   *[other] file\n"
      "}\n";
  const auto en = make(ftl, Locale::English);
  // English puts 0 in the category "other", so "none" can only come from the exact key [0].
  EXPECT_EQ(fmt(en, "m", {{"count", 0.0}}), "none");
  EXPECT_EQ(fmt(en, "m", {{"count", 1.0}}), "1 file");
  EXPECT_EQ(fmt(en, "m", {{"count", 7.0}}), "7 files");
  // Without an argument the default variant is taken, and the reference inside it stays in braces.
  EXPECT_EQ(fmt(en, "m"), "{$count} files");
  // A string argument is compared with the keys as text, so "one" picks [one] without any plural
  // rule.
  EXPECT_EQ(fmt(en, "m", {{"count", std::string("one")}}), "one file");
  EXPECT_EQ(fmt(en, "kind", {{"kind", std::string("dir")}}), "folder");
  EXPECT_EQ(fmt(en, "kind", {{"kind", std::string("x")}}), "file");
  EXPECT_EQ(fmt(en, "kind"), "file");
  const auto ko = make(ftl, Locale::Korean);
  // Korean has no "one" category, so 1 falls to the default variant.
  EXPECT_EQ(fmt(ko, "m", {{"count", 1.0}}), "1 files");
}

TEST(FluentFormat, PluralCategoriesComeFromCldr) {
  struct Case {
    Locale locale;
    double n;
    const char* category;
  };
  // Zero is what separates the languages: French and Portuguese count it as "one", while English,
  // Spanish and German count it as "other".
  const Case cases[] = {
      {Locale::French, 0, "one"},     {Locale::French, 1, "one"},    {Locale::French, 2, "other"},
      {Locale::English, 0, "other"},  {Locale::English, 1, "one"},   {Locale::English, 2, "other"},
      {Locale::Portuguese, 0, "one"}, {Locale::Spanish, 0, "other"}, {Locale::Spanish, 1, "one"},
      {Locale::German, 1, "one"},     {Locale::German, 0, "other"},  {Locale::Korean, 1, "other"},
      {Locale::Japanese, 1, "other"}, {Locale::Chinese, 1, "other"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fluent::plural_category(c.locale, c.n), c.category) << c.locale.code() << ' ' << c.n;
  }
}

TEST(FluentFormat, NumbersArePlainDigits) {
  EXPECT_EQ(fluent::format_number(0), "0");
  // The largest unsigned 32-bit value must print in full, as counts of that size reach tr_count.
  EXPECT_EQ(fluent::format_number(4294967295.0), "4294967295");
  EXPECT_EQ(fluent::format_number(-3), "-3");
  EXPECT_EQ(fluent::format_number(0.5), "0.5");
}

// Every cut of a real file ends somewhere awkward: inside a placeable, a string, a variant
// list. The reader must report or accept each one without reading past the end.
TEST(FluentParse, EveryTruncationOfTheCatalogueIsHandled) {
  const std::string_view full = zelto_i18n::catalogue_file(Locale::English);
  ASSERT_GT(full.size(), 1000u);
  // Every byte through the first select expression, then a sparse walk over the rest.
  const std::size_t select_end = full.find("\n    }\n", full.find("\nplan-done =")) + 7;
  // The text searched for is 7 bytes long, so adding 7 puts select_end just after the line that
  // closes the select expression.
  ASSERT_LT(select_end, full.size());
  std::vector<std::size_t> cuts;
  // These 201 cuts end at every byte of the last 200 before select_end, and at select_end itself.
  for (std::size_t n = select_end - 200; n <= select_end; ++n) cuts.push_back(n);
  // Starting at 0 includes the empty text.
  for (std::size_t n = 0; n <= full.size(); n += 61) cuts.push_back(n);
  std::size_t failed = 0;
  for (std::size_t n : cuts) {
    auto res = fluent::parse(full.substr(0, n));
    if (!res) {
      ++failed;
      for (const auto& e : res.error()) ASSERT_TRUE(e.starts_with("line ")) << e;
    }
  }
  // If no cut failed, the loop above would have checked no error message at all.
  EXPECT_GT(failed, 0u);
}
