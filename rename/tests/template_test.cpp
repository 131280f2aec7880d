/*
 * Pins the rule language: how rule text becomes literal parts and slots, what each fault says,
 * which fields a rule names, and which texts a slot takes when a name is read back. Faults are
 * compared as whole messages, so wording and position are both part of the contract. Parsed rules
 * are checked by indexing into their parts and pieces, which ties these tests to the order in
 * which the parser emits them.
 */
#include "zelto_rename/template.hpp"

#include <gtest/gtest.h>

namespace zelto_rename::template_ {
namespace {

// Folds both outcomes into one string for table checks. A bad rule that gets accepted shows up as
// "parsed" in the failure output.
std::string error_of(std::string_view rule) {
  auto t = Template::parse(rule);
  if (t) return "parsed";
  return t.error().message();
}

// Positions count characters from 1, not bytes: in "가{1x}" the brace is the 2nd character although
// three UTF-8 bytes precede it. In "{{a}" the doubled brace is literal text, which leaves the "}"
// at 4 without a partner. An empty alternative is reported at its slot's opening brace, so
// "{a||b}" gives 1.
TEST(TemplateParse, FaultsNameTheirPosition) {
  struct Case {
    const char* rule;
    const char* message;
  };
  // Widths 0 and 21 are refused while 20 parses further down, and a number too long for an integer
  // gets the same format message. The ai prefix is case-sensitive: "{AI:x}" is a field AI with an
  // unknown format. A date pattern made of separators alone is refused.
  const Case cases[] = {
      {"   ", "템플릿이 비어 있습니다"},
      {"", "템플릿이 비어 있습니다"},
      {" {x", "2번째 글자의 '{' 가 닫히지 않았습니다"},
      {"{a{b}", "1번째 글자의 '{' 가 닫히지 않았습니다"},
      {"ab{", "3번째 글자의 '{' 가 닫히지 않았습니다"},
      {"a}", "2번째 글자의 '}' 에 짝이 되는 '{' 가 없습니다"},
      {"{{a}", "4번째 글자의 '}' 에 짝이 되는 '{' 가 없습니다"},
      {"x{}", "2번째 글자: 필드 이름이 비어 있습니다"},
      {"{ }", "1번째 글자: 필드 이름이 비어 있습니다"},
      {"{?}", "1번째 글자: 필드 이름이 비어 있습니다"},
      {"{:4}", "1번째 글자: 필드 이름이 비어 있습니다"},
      {"{a|}", "1번째 글자: 필드 이름이 비어 있습니다"},
      {"{a||b}", "1번째 글자: 필드 이름이 비어 있습니다"},
      {"{a?|b}",
       "1번째 글자: 필드 이름 'a?' 은 영문자로 시작하고 영문자·숫자·밑줄만 쓸 수 있습니다"},
      {"가{1x}",
       "2번째 글자: 필드 이름 '1x' 은 영문자로 시작하고 영문자·숫자·밑줄만 쓸 수 있습니다"},
      {"{ai}", "1번째 글자: AI 필드는 {ai:이름} 처럼 이름이 있어야 합니다"},
      {"{ai:}", "1번째 글자: AI 필드는 {ai:이름} 처럼 이름이 있어야 합니다"},
      {"{ai: }", "1번째 글자: AI 필드는 {ai:이름} 처럼 이름이 있어야 합니다"},
      {"{AI:x}", "필드 'AI' 의 서식 'x' 을 알 수 없습니다"},
      {"{n:0}", "필드 'n' 의 서식 '0' 을 알 수 없습니다"},
      {"{n:21}", "필드 'n' 의 서식 '21' 을 알 수 없습니다"},
      {"{n:99999999999999999999999}",
       "필드 'n' 의 서식 '99999999999999999999999' 을 알 수 없습니다"},
      {"{d:yyy}", "필드 'd' 의 서식 'yyy' 을 알 수 없습니다"},
      {"{d:YYYY}", "필드 'd' 의 서식 'YYYY' 을 알 수 없습니다"},
      {"{d:DD}", "필드 'd' 의 서식 'DD' 을 알 수 없습니다"},
      {"{d:--}", "필드 'd' 의 서식 '--' 을 알 수 없습니다"},
      {"{d:Mm}", "필드 'd' 의 서식 'Mm' 을 알 수 없습니다"},
      {"a:b", "2번째 글자 ':' 는 파일 이름에 쓸 수 없습니다"},
      {"x?", "2번째 글자 '?' 는 파일 이름에 쓸 수 없습니다"},
      {"a\tb", "2번째 글자 '\t' 는 파일 이름에 쓸 수 없습니다"},
      {"사진\u0085", "3번째 글자 '\u0085' 는 파일 이름에 쓸 수 없습니다"},
      // The earlier fault wins: literal text before a bad slot.
      {"a<{}", "2번째 글자 '<' 는 파일 이름에 쓸 수 없습니다"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.rule), c.message) << c.rule;
}

TEST(TemplateParse, ReadsLiteralsSlotsAndFormats) {
  auto t = Template::parse("{{a}}/{date:yyyy-MM-dd HH:mm:ss}_{a|b ?}{n:007}{ai: short title }");
  ASSERT_TRUE(t) << t.error().message();
  // Must stop the test on a mismatch, because the lines below index up to part 5. The doubled
  // braces and the slash merge into one literal, which keeps the count at six.
  ASSERT_EQ(t->parts.size(), 6u);
  EXPECT_EQ(std::get<std::string>(t->parts[0]), "{a}/");
  const auto& date = std::get<Slot>(t->parts[1]);
  EXPECT_EQ(date.pieces[0].field, "date");
  const auto& pattern = std::get<DatePattern>(date.pieces[0].format);
  ASSERT_EQ(pattern.size(), 11u);  // yyyy - MM - dd ' ' HH : mm : ss
  EXPECT_EQ(pattern[1], (DateTok{DateTok::Kind::literal, '-'}));
  EXPECT_EQ(pattern[7], (DateTok{DateTok::Kind::literal, ':'}));
  EXPECT_EQ(std::get<std::string>(t->parts[2]), "_");
  const auto& alt = std::get<Slot>(t->parts[3]);
  // The question mark covers the whole slot rather than its last alternative, and the space before
  // it is dropped, leaving the name "b".
  EXPECT_TRUE(alt.optional);
  ASSERT_EQ(alt.pieces.size(), 2u);
  EXPECT_EQ(alt.pieces[1].field, "b");
  // Leading zeros do not matter: "007" is read as the number 7.
  EXPECT_EQ(std::get<Width>(std::get<Slot>(t->parts[4]).pieces[0].format).digits, 7u);
  const auto& ai = std::get<Slot>(t->parts[5]).pieces[0];
  // An AI slot keeps its prefix in the field name and has its inner text trimmed. What follows the
  // colon is a name here, so the format stays empty.
  EXPECT_EQ(ai.field, "ai:short title");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ai.format));

  for (const char* ok : {"}}", "{n:20}", "{a:}", "{date:yyyy ?}", "2024/{title}"}) {
    EXPECT_EQ(error_of(ok), "parsed") << ok;
  }
  EXPECT_TRUE(std::get<Slot>(Template::parse("{date:yyyy ?}")->parts[0]).optional);
  // The original text is kept with its outer spaces.
  EXPECT_EQ(Template::parse("  {a} ")->text, "  {a} ");
}

// Alternatives count as uses, and a format does not make a field distinct: "{a:4}" adds nothing
// after "{a}". The literal dot adds no entry.
TEST(TemplateFields, DistinctInOrderOfFirstUse) {
  auto t = Template::parse("{a}{b|a}{ai:x}{a:4}{seq}.{ext}");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->fields(), (std::vector<std::string>{"a", "b", "ai:x", "seq", "ext"}));
}

TEST(ReadBackAccepts, ByShapeOfTheSlot) {
  // The 4 is a minimum digit count: "12345" passes and "001" does not.
  const ReadBackSlot number{ReadBackSlot::Kind::number, 4, {}, {}};
  EXPECT_TRUE(read_back_accepts(number, "0001"));
  EXPECT_TRUE(read_back_accepts(number, "12345"));
  EXPECT_FALSE(read_back_accepts(number, "001"));
  EXPECT_FALSE(read_back_accepts(number, "00a1"));

  auto field = [](const char* name, Format f = {}) {
    return ReadBackSlot{ReadBackSlot::Kind::field, 1, name, std::move(f)};
  };
  EXPECT_TRUE(read_back_accepts(field("subject"), "Budget review"));
  EXPECT_FALSE(read_back_accepts(field("subject"), ""));
  EXPECT_FALSE(read_back_accepts(field("subject"), "Budget_"));
  EXPECT_FALSE(read_back_accepts(field("subject"), "a  b"));  // the clean-up would change it
  // The field's own shape applies even without a format, which is why status takes "FINAL" but not
  // "final".
  EXPECT_FALSE(read_back_accepts(field("modified"), "2024"));
  EXPECT_FALSE(read_back_accepts(field("status"), "final"));
  EXPECT_TRUE(read_back_accepts(field("status"), "FINAL"));
  EXPECT_TRUE(read_back_accepts(field("ver", Width{2}), "02"));
  EXPECT_FALSE(read_back_accepts(field("ver", Width{2}), "2"));
  EXPECT_FALSE(read_back_accepts(field("ver", Width{2}), "1234567"));  // ver holds 6 digits
  // The text matches yyyy exactly, yet a lone year is not accepted as a date.
  EXPECT_FALSE(read_back_accepts(field("date", DatePattern{{DateTok::Kind::yyyy, 0}}), "2024"));
}

}  // namespace
}  // namespace zelto_rename::template_
