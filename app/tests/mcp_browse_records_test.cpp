/*
 * Fixes the exact JSON text of three record types: server status, plan notes and folder entries.
 * Status and entries are checked as written, while notes are also parsed, including the error
 * messages for malformed input. Key order and explicit nulls are part of what is compared, so
 * adding or moving a field breaks these strings.
 */
#include "zelto_desktop_lib/browse/entry.hpp"
#include "zelto_desktop_lib/mcp/records.hpp"
#include "zelto_desktop_lib/plans/note.hpp"

#include "record_cases.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using record_cases::Case;
using zelto_base::record::compact;
using zelto_base::record::Json;
using zelto_desktop_lib::plans::Notes;

TEST(McpRecords, StatusWithAndWithoutToken) {
  // Filled by position, so the values must follow the declared order of the fields.
  zelto_desktop_lib::mcp::Status s{true,
                                   39300,
                                   false,
                                   std::nullopt,
                                   "http://127.0.0.1:39300/mcp",
                                   std::nullopt,
                                   "/usr/bin/zelto",
                                   {}};
  EXPECT_EQ(
      compact(Json(s)),
      R"({"enabled":true,"port":39300,"running":false,"error":null,"url":"http://127.0.0.1:39300/mcp",)"
      R"("token_tail":null,"exe":"/usr/bin/zelto","log":[]})");
  s.token_tail = "abc";
  s.error = "port in use";
  s.log = {{5, "Claude", "scan", true, "ok"}};
  EXPECT_EQ(compact(Json(s)),
            R"({"enabled":true,"port":39300,"running":false,"error":"port in use",)"
            R"("url":"http://127.0.0.1:39300/mcp","token_tail":"abc","exe":"/usr/bin/zelto",)"
            R"("log":[{"at":5,"client":"Claude","tool":"scan","ok":true,"detail":"ok"}]})");
}

TEST(McpRecords, PlanNotes) {
  // Each pair holds an input and either its rewritten form or the error text. Plans come out
  // sorted by key, and a missing client or summary is filled in. A null summary is refused,
  // though. Column 23 is the brace that closes the note, where the missing field is noticed;
  // column 39 is the last letter of null.
  const std::vector<Case> cases = {
      {R"({"pln_2":{"source":"mcp","client":"Claude","summary":"tidy"},"pln_1":{"source":"mcp"}})",
       R"({"pln_1":{"source":"mcp","client":null,"summary":""},"pln_2":{"source":"mcp","client":"Claude","summary":"tidy"}})"},
      {"{}", "{}"},
      {R"({"pln_1":{"client":"c"}})", "missing field `source` at line 1 column 23"},
      {R"({"pln_1":{"source":"mcp","summary":null}})",
       "invalid type: null, expected a string at line 1 column 39"},
      {R"([])", "invalid type: sequence, expected a map at line 1 column 0"},
  };
  EXPECT_CASES(Notes, cases);
  // The pretty form indents by two spaces and writes the filled-in fields too.
  EXPECT_EQ(record_cases::repretty<Notes>(R"({"pln_1":{"source":"mcp"}})"),
            "{\n  \"pln_1\": {\n    \"source\": \"mcp\",\n    \"client\": null,\n    \"summary\": "
            "\"\"\n  }\n}");
}

TEST(BrowseRecords, EntryWritten) {
  using zelto_desktop_lib::browse::Entry;
  EXPECT_EQ(
      compact(Json(Entry{"Music", "/h/Music", true, 4096, 17, "folder"})),
      R"({"name":"Music","path":"/h/Music","is_dir":true,"bytes":4096,"modified":17,"kind":"folder"})");
  // An unknown modification time is written as null, and the key stays.
  EXPECT_EQ(
      compact(Json(Entry{"a.srt", "/h/a.srt", false, 3, std::nullopt, "subtitle"})),
      R"({"name":"a.srt","path":"/h/a.srt","is_dir":false,"bytes":3,"modified":null,"kind":"subtitle"})");
}

}  // namespace
