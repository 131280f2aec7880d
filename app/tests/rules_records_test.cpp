/*
 * Pins the JSON form of the Rules record: what the reader accepts and fills in, the exact text of
 * its errors, and the layout used for storing it. The first two tests are tables that pair an
 * input with the text expected back, and EXPECT_CASES runs them for Rules. The last test goes
 * through repretty and compares whole strings, so a change of indentation or field order shows up
 * too. No test here touches a file.
 */
#include "zelto_desktop_lib/rules/records.hpp"

#include "record_cases.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using record_cases::Case;
using zelto_desktop_lib::rules::Rules;

const std::string kEmpty = R"({"custom":[],"folders":[],"clues":[]})";

TEST(RulesRecords, RoundTripAndDefaults) {
  const std::string full =
      R"({"custom":[{"id":"u1","name":"Scores","keywords":["score","sheet"]}],)"
      R"("folders":[{"path":"*:/Music/Sheets","category":"u1"},{"path":"/tmp","category":null}],)"
      R"("clues":[{"token":"@psd","category":"photo"},{"token":"setup","category":null}]})";
  // Fields come out in a fixed order whatever order they came in, unknown members such as "x",
  // "extra" and "more" are dropped, and an absent list or category is written as [] or null.
  const std::vector<Case> cases = {
      {full, full},
      {"{}", kEmpty},
      {R"({"folders":[{"path":"/a"}],"x":[{"y":1}]})",
       R"({"custom":[],"folders":[{"path":"/a","category":null}],"clues":[]})"},
      // Whether a category exists is decided on load and save, not by the reader.
      {R"({"clues":[{"category":"nosuch","token":"t","extra":true}]})",
       R"({"custom":[],"folders":[],"clues":[{"token":"t","category":"nosuch"}]})"},
      {R"({"custom":[{"keywords":[],"name":"n","id":"u2","more":{}}]})",
       R"({"custom":[{"id":"u2","name":"n","keywords":[]}],"folders":[],"clues":[]})"},
  };
  EXPECT_CASES(Rules, cases);
}

TEST(RulesRecords, Refusals) {
  // The column counts the characters read when the error is found: 12 for {"custom":[1]}, where
  // the 1 has been read, but 10 for {"custom":{}}, where the inner brace has not. A missing field
  // is reported at the closing brace of its object, and a duplicate at the end of the second key,
  // even if the first value was null.
  const std::vector<Case> cases = {
      {"[]", "invalid type: sequence, expected struct Rules at line 1 column 0"},
      {R"({"custom":{}})", "invalid type: map, expected a sequence at line 1 column 10"},
      {R"({"custom":[1]})",
       "invalid type: integer `1`, expected struct Custom at line 1 column 12"},
      {R"({"folders":["a"]})",
       "invalid type: string \"a\", expected struct FolderRule at line 1 column 15"},
      {R"({"clues":[null]})", "invalid type: null, expected struct ClueRule at line 1 column 14"},
      {R"({"custom":[{"id":"u1","name":"n"}]})", "missing field `keywords` at line 1 column 33"},
      {R"({"custom":[{"name":"n"}]})", "missing field `id` at line 1 column 23"},
      {R"({"custom":[{"id":"u1","name":"n","keywords":[2]}]})",
       "invalid type: integer `2`, expected a string at line 1 column 46"},
      {R"({"folders":[{"category":"work"}]})", "missing field `path` at line 1 column 31"},
      {R"({"clues":[{"category":"work"}]})", "missing field `token` at line 1 column 29"},
      {R"({"clues":[{"token":"t","category":5}]})",
       "invalid type: integer `5`, expected a string at line 1 column 35"},
      {R"({"clues":[],"clues":[]})", "duplicate field `clues` at line 1 column 19"},
      {R"({"folders":[{"path":"/a","category":null,"category":"work"}]})",
       "duplicate field `category` at line 1 column 51"},
  };
  EXPECT_CASES(Rules, cases);
}

TEST(RulesRecords, StoredFormIsPrettyWithoutFinalNewline) {
  EXPECT_EQ(record_cases::repretty<Rules>("{}"),
            "{\n  \"custom\": [],\n  \"folders\": [],\n  \"clues\": []\n}");
  EXPECT_EQ(record_cases::repretty<Rules>(R"({"folders":[{"path":"/a"}]})"),
            "{\n  \"custom\": [],\n  \"folders\": [\n    {\n      \"path\": \"/a\",\n"
            "      \"category\": null\n    }\n  ],\n  \"clues\": []\n}");
}

}  // namespace
