// The naming help's prompt pieces and the reading of the provider's values.
#include "zelto_ai/names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace names = zelto_ai::names;
using Values = std::vector<std::map<std::string, std::string>>;

// The whole text is compared, so any change of wording must be made here too. The field names
// appear twice, in the opening list and in the JSON sample at the end, and both follow the order
// of the argument.
TEST(Names, SystemPrompt) {
  EXPECT_EQ(
      names::system_prompt({"subject", "client"}, "Deutsch"),
      "You fill fields of a file-naming rule for a folder. For every file in the list give a "
      "short value for each field: \"subject\", \"client\". The field name says what to write "
      "(\"주제\" or \"subject\" = what the file is about, \"client\" = the customer, and so on). "
      "You only see file names, never the contents: infer from the name, and use an empty "
      "string when you cannot tell. Write values in Deutsch, 1 to 4 words, without the "
      "extension, dates, version numbers or status words (other fields hold those), and "
      "without the characters \\ / : * ? \" < > |. Files of the same topic should get the same "
      "value. Reply with JSON only: {\"files\": [{\"i\": <index>, \"subject\": \"...\", "
      "\"client\": \"...\"}]}");
}

// File names are sent with their index, which is how a reply can refer back to them, and quotes
// inside a name must be escaped.
TEST(Names, UserMessage) {
  EXPECT_EQ(names::user_message({"a.txt", "b \"q\".pdf"}),
            R"({"files":[{"i":0,"name":"a.txt"},{"i":1,"name":"b \"q\".pdf"}]})");
  std::vector<std::string> many;
  // 250 names go past the cap of 200: f199 must be the last entry and close the array, and f200
  // must not appear at all.
  for (int i = 0; i < 250; ++i) many.push_back("f" + std::to_string(i));
  const auto text = names::user_message(many);
  EXPECT_NE(text.find(R"({"i":199,"name":"f199"}]})"), std::string::npos);
  EXPECT_EQ(text.find("f200"), std::string::npos);
  EXPECT_EQ(names::user_message({}), R"({"files":[]})");
}

// The order of the steps shows in the results: control and forbidden characters go first, then
// runs of white space become one space, then the value is cut to 40 characters and trimmed again.
TEST(Names, CleanValue) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The cut counts characters, not bytes: the 42 Hangul syllables become 40. In the last row the
  // 40th character is a space, so the trim after the cut leaves 39. Some literals are split
  // because a following "c" or "b" would be read as part of the hex escape.
  const std::vector<Case> cases = {
      {"  Q3   report ", "Q3 report"},
      {"a/b", "ab"},
      {"   ", ""},
      {"x\"*:<>?\\|y", "xy"},
      {"tab\there\nnext", "tabherenext"},  // controls go before the white space is read
      {"ctl\x01\x7f"
       "c\xc2\x85x",
       "ctlcx"},  // C0, DEL and C1 controls go
      {"a\xe3\x80\x80"
       "b",
       "a b"},  // ideographic space is white space
      {"0123456789012345678901234567890123456789abc", "0123456789012345678901234567890123456789"},
      {"가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나다라마바사아자차카타파하",
       "가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나다라마바사아자차카타"},
      {"0123456789012345678901234567890123456789 ", "0123456789012345678901234567890123456789"},
      {"012345678901234567890123456789012345678 x", "012345678901234567890123456789012345678"},
  };
  for (const auto& c : cases) EXPECT_EQ(names::clean_value(c.in), c.out) << c.in;
}

// Entries are matched to files one by one, and a bad entry is skipped without spoiling the others.
TEST(Names, Parse) {
  const std::vector<std::string> files = {"f000.txt", "f001.txt", "f002.txt", "f003.txt",
                                          "f004.txt"};
  const std::vector<std::string> fields = {"subject", "client"};
  // The text around the JSON is ignored. The number 5 is no usable value for "client", and "i" may
  // come as the string "4". The second entry for file 0 wins over the first, while indexes 9 and
  // -1, the unknown name and the bare 7 are dropped.
  const auto v = names::parse(
      "Here: {\"files\": [{\"i\": 3, \"subject\": \"  Q3   report \", \"client\": 5},"
      " {\"i\": \"4\", \"name\": \"f004.txt\", \"subject\": \"a/b\"},"
      " {\"i\": 0, \"subject\": \"   \", \"client\": \"ACME\"},"
      " {\"i\": 0, \"client\": \"Later\"},"
      " {\"i\": 9, \"subject\": \"out of range\"}, {\"i\": -1, \"subject\": \"negative\"},"
      " {\"name\": \"nope.txt\", \"subject\": \"unknown name\"}, 7]} done",
      files, fields);
  ASSERT_TRUE(v.has_value());
  // The result has one map per file, in the order of the file list, so files 1 and 2 keep empty
  // maps.
  EXPECT_EQ(
      *v, (Values{{{"client", "Later"}}, {}, {}, {{"subject", "Q3 report"}}, {{"subject", "ab"}}}));

  // No usable values is an empty result, not an error.
  EXPECT_EQ(*names::parse(R"({"files": []})", files, fields), Values(5));
  // These fail as a whole: no JSON, "files" not an array, "files" absent, broken JSON, and a reply
  // that is not an object.
  for (const char* bad : {"no json", R"({"files": {}})", R"({"other": []})", "{oops}", "[1]"}) {
    const auto r = names::parse(bad, files, fields);
    // The assertion must stop the test here, because error() may not be called on a result that
    // holds a value.
    ASSERT_FALSE(r.has_value()) << bad;
    EXPECT_EQ(r.error().kind, zelto_ai::AiError::Kind::BadFormat) << bad;
  }
}

}  // namespace
