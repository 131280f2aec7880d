/*
 * Pins down what callers may rely on from the JSON parser: member order, byte offsets, number
 * kinds, the nesting limit, error positions and refusal of bad bytes. Each test parses a short
 * text and inspects the resulting tree or the error message.
 */
#include "zelto_base/json.hpp"

#include <gtest/gtest.h>

#include <string>

using zelto_base::json::Kind;
using zelto_base::json::parse;

TEST(JsonParse, KeepsMembersInOrderWithDuplicates) {
  auto doc = parse(R"({"b":1,"a":[true,null],"b":"x"})");
  ASSERT_TRUE(doc) << doc.error().message;
  // Both "b" members stay in the list; the later one does not overwrite the earlier.
  ASSERT_EQ(doc->members.size(), 3u);
  EXPECT_EQ(doc->members[0].key, "b");
  EXPECT_EQ(doc->members[1].value.items.size(), 2u);
  EXPECT_EQ(doc->members[2].value.text, "x");
}

TEST(JsonParse, RecordsEndOffsets) {
  const std::string text = R"({"a": 12, "b": "xy", "c": [1]})";
  auto doc = parse(text);
  ASSERT_TRUE(doc);
  // End offsets are exclusive: the key "a" closes at offset 3, so key_end is 4, where the colon
  // stands.
  EXPECT_EQ(doc->members[0].key_end, text.find(':'));
  EXPECT_EQ(doc->members[0].value.end, text.find(','));
  EXPECT_EQ(doc->members[1].value.end, text.find("\", \"c") + 1);
  EXPECT_EQ(doc->members[2].value.start, text.find('['));
  EXPECT_EQ(doc->members[2].value.end, text.find(']') + 1);
  EXPECT_EQ(doc->end, text.size());
}

TEST(JsonParse, NumberKinds) {
  auto doc = parse("[1,-2,1.5,18446744073709551615,1e2]");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->items[0].kind, Kind::unsigned_integer);
  EXPECT_EQ(doc->items[1].kind, Kind::integer);
  EXPECT_EQ(doc->items[2].kind, Kind::floating);
  // The largest 64-bit unsigned value must come through exactly, without passing through a double.
  EXPECT_EQ(doc->items[3].unsigned_integer, 18446744073709551615ull);
  // An exponent makes a number floating even when its value is whole.
  EXPECT_EQ(doc->items[4].kind, Kind::floating);
}

TEST(JsonParse, DepthLimit) {
  const std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse(ok));
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  auto r = parse(deep);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "recursion limit exceeded at line 1 column 128");
  // Objects count as levels too: one object around 127 arrays makes 128, one over the limit.
  const std::string objects = R"({"a":)" + std::string(127, '[') + std::string(127, ']') + "}";
  EXPECT_FALSE(parse(objects));
}

TEST(JsonParse, SyntaxErrorsCarryPosition) {
  struct Case {
    const char* text;
    const char* suffix;
  };
  // Columns count from 1. Input that ends too early reports its last character, so "[1,2" gives
  // column 4 and an empty text column 0.
  for (const Case& c :
       {Case{"{\"a\":1,}", " at line 1 column 8"}, Case{"{\"a\" 1}", " at line 1 column 6"},
        Case{"[1,2", " at line 1 column 4"}, Case{"{}\n x", " at line 2 column 2"},
        Case{"", " at line 1 column 0"}}) {
    auto r = parse(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_TRUE(r.error().message.ends_with(c.suffix)) << c.text << " -> " << r.error().message;
    EXPECT_FALSE(r.error().message.starts_with("[json.")) << r.error().message;
  }
}

TEST(JsonParse, WhiteSpaceAroundDocument) {
  EXPECT_TRUE(parse(" \n {\"a\":1} \n"));
  EXPECT_FALSE(parse("{} {}"));
}

TEST(JsonParse, NulBytesFailWherever) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    const char* suffix;
  };
  // The s suffix keeps the length of the literal; built from a plain char pointer, these strings
  // would end at the first NUL.
  const Case cases[] = {
      {"{\"a\":1}\0 garbage"s, " at line 1 column 8"},
      {"{}\0"s, " at line 1 column 3"},
      {"[1]\n\0"s, " at line 2 column 1"},
      {"1\0"s, " at line 1 column 2"},
      {"{\"a\":\0}"s, ""},
      {"[\"a\0b\"]"s, ""},
  };
  for (const auto& c : cases) {
    auto r = parse(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_TRUE(r.error().message.ends_with(c.suffix)) << r.error().message;
  }
  EXPECT_EQ(parse("{}\0"s).error().message,
            "syntax error while parsing value - unexpected NUL byte; expected end of input at "
            "line 1 column 3");
}

TEST(JsonParse, TakeMovesAMemberOut) {
  auto doc = parse(R"({"a":[1,2],"b":2})");
  ASSERT_TRUE(doc);
  auto a = doc->take("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->items.size(), 2u);
  // take leaves a null in the member's place, so the key can still be found afterwards.
  EXPECT_EQ(doc->find("a")->kind, Kind::null);
  EXPECT_FALSE(doc->take("c"));
}

TEST(JsonParse, RefusesInvalidUtf8InStrings) {
  // The byte 0xFF cannot occur anywhere in valid UTF-8.
  EXPECT_FALSE(parse("[\"\xff\"]"));
}
