/*
 * Pins how the export records are read from and written to JSON. Each reading case pairs an input
 * text with either the JSON written back from the parsed record or the full error message with its
 * position. Records that are only written are compared as compact text.
 */
#include "zelto_desktop_lib/export/records.hpp"

#include "record_cases.hpp"

#include <zelto_export/send.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

using record_cases::Case;
using zelto_base::record::compact;
using zelto_base::record::Json;
using namespace zelto_desktop_lib::export_;

// Already in the order and spacing of the writer, so it can appear unchanged in both input and
// expected output. It is 133 characters long, which the error columns below depend on.
const std::string kPlan =
    R"({"kind":"notion","title":"T","intro":"I","files":[{"path":"a.md","bytes":1,"action":{"how":"inline"}}],)"
    R"("skipped":[],"skipped_more":0})";

// Output order is fixed whatever the input order, and an absent place is written as null. A
// missing field is reported at the closing brace: 8 characters before the plan, 133 in it and the
// brace give column 142.
TEST(ExportRecords, SendInput) {
  const std::vector<Case> cases = {
      {R"({"root":"/f","plan":)" + kPlan + R"(,"place":"https://notion.so/x"})",
       R"({"root":"/f","plan":)" + kPlan + R"(,"place":"https://notion.so/x"})"},
      {R"({"plan":)" + kPlan + R"(,"root":"/f"})",
       R"({"root":"/f","plan":)" + kPlan + R"(,"place":null})"},
      {R"({"root":"/f"})", "missing field `plan` at line 1 column 13"},
      {R"({"plan":)" + kPlan + "}", "missing field `root` at line 1 column 142"},
      {R"({"root":7,"plan":)" + kPlan + "}",
       "invalid type: integer `7`, expected path string at line 1 column 9"},
      {R"({"root":"/f","plan":{"kind":"miro","title":"T","intro":"I","files":[{"path":"a","bytes":1,)"
       R"("action":{"how":"upload","media":"file"}}],"skipped":[],"skipped_more":0}})",
       "missing field `mime` at line 1 column 130"},
      {R"({"root":"/f","plan":[]})",
       "invalid type: sequence, expected struct Plan at line 1 column 20"},
  };
  EXPECT_CASES(SendInput, cases);
}

// Absent keys read as null, so an empty object is a valid store.
TEST(ExportRecords, SavedStore) {
  const std::vector<Case> cases = {
      {"{}", R"({"notion_parent":null,"miro_board":null})"},
      {R"({"miro_board":"uXjV","notion_parent":null})",
       R"({"notion_parent":null,"miro_board":"uXjV"})"},
      {R"({"miro_board":5})", "invalid type: integer `5`, expected a string at line 1 column 15"},
  };
  EXPECT_CASES(Saved, cases);
  EXPECT_EQ(record_cases::repretty<Saved>(R"({"notion_parent":"p"})"),
            "{\n  \"notion_parent\": \"p\",\n  \"miro_board\": null\n}");
}

TEST(ExportRecords, WrittenOnly) {
  EXPECT_EQ(
      compact(Json(zelto_export::Sent{
          "https://miro.com/app/board/x", 2, 1, {{"", "rate"}, {"a.png", "too big"}}})),
      R"({"url":"https://miro.com/app/board/x","uploaded":2,"inlined":1,"failed":[["","rate"],["a.png","too big"]]})");
  EXPECT_EQ(compact(Json(Status{true, false, "p", std::nullopt})),
            R"({"notion_token":true,"miro_token":false,"notion_parent":"p","miro_board":null})");
}

}  // namespace
