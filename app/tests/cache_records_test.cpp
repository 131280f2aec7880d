/*
 * Feeds JSON texts of a cache index through IndexFile and checks what comes out: the JSON written
 * back, or the message of a refusal. Both tests pair each input with its expected text and hand
 * the list to EXPECT_CASES, while index() supplies the outer object for inputs that differ only
 * inside it. Key order, filled-in defaults and the column in a message are therefore all pinned
 * down.
 */
#include "zelto_desktop_lib/cache/records.hpp"

#include "record_cases.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using record_cases::Case;
using zelto_desktop_lib::cache::IndexFile;

// `stale` and `net` are true because false is their default: a field lost on the way would
// otherwise go unnoticed.
const std::string kEntry =
    R"({"root":"/d","file":"0123456789abcdef.json","scanned_at":5,"stale":true,"net":true})";
// The keys stand in the order they are written back, so the same text serves as input and as
// expected output.
const std::string kTree =
    R"({"root":"/d","file":"0123456789abcdef-5.tree","node_depth":4,"scanned_at":5,"fast":true,"net":true,)"
    R"("dirty":["/d/a"],"changed":[{"key":"/d/b","tree":true},{"key":"/d/c","tree":false}],"patched_at":9})";

// `rest` lands right after the closing bracket of `entries`, so it must bring its own leading
// comma, as in `,"views":2`.
std::string index(const std::string& entries, const std::string& rest = "") {
  return R"({"format":3,"app":"1.1.0","entries":[)" + entries + "]" + rest + "}";
}

TEST(CacheRecords, RoundTripAndDefaults) {
  // Missing `trees` and `views` come back as an empty list and 1, and missing flags as false. Keys
  // given in another order are written in the fixed one. The depth 65535 is the largest a u16
  // holds; 65536 is among the refusals.
  const std::vector<Case> cases = {
      {index(kEntry, R"(,"trees":[)" + kTree + R"(],"views":2)"),
       index(kEntry, R"(,"trees":[)" + kTree + R"(],"views":2)")},
      {index(""), index("", R"(,"trees":[],"views":1)")},
      {index(R"({"root":"/d","file":"f.json","scanned_at":1})"),
       index(R"({"root":"/d","file":"f.json","scanned_at":1,"stale":false,"net":false})",
             R"(,"trees":[],"views":1)")},
      // patched_at missing and null read alike and are written as null.
      {index(
           "",
           R"(,"trees":[{"root":"/","file":"t","node_depth":65535,"scanned_at":1,"fast":false}])"),
       index("",
             R"(,"trees":[{"root":"/","file":"t","node_depth":65535,"scanned_at":1,"fast":false,)"
             R"("net":false,"dirty":[],"changed":[],"patched_at":null}],"views":1)")},
      {index(
           "",
           R"(,"trees":[{"patched_at":null,"fast":false,"scanned_at":1,"node_depth":0,"file":"t","root":"/"}])"),
       index("", R"(,"trees":[{"root":"/","file":"t","node_depth":0,"scanned_at":1,"fast":false,)"
                 R"("net":false,"dirty":[],"changed":[],"patched_at":null}],"views":1)")},
      {index("", R"(,"trees":[{"root":"/","file":"t","node_depth":0,"scanned_at":1,"fast":false,)"
                 R"("changed":[{"tree":true,"key":"/x"}]}])"),
       index(
           "",
           R"(,"trees":[{"root":"/","file":"t","node_depth":0,"scanned_at":1,"fast":false,)"
           R"("net":false,"dirty":[],"changed":[{"key":"/x","tree":true}],"patched_at":null}],"views":1)")},
  };
  EXPECT_CASES(IndexFile, cases);
}

TEST(CacheRecords, Refusals) {
  // Left open after a comma: each case adds the remaining fields and closes the object and the
  // list itself.
  const std::string tree_head = R"(,"trees":[{"root":"/","file":"t",)";
  // A missing field is reported at the closing brace of the object that lacks it: the first text
  // is 28 characters long, hence column 28, and the entry without `file` ends at column 65. A bad
  // value is reported at its own last character, so `-3` after `{"format":` gives column 12.
  const std::vector<Case> cases = {
      {R"({"app":"1.1.0","entries":[]})", "missing field `format` at line 1 column 28"},
      {R"({"format":3,"entries":[]})", "missing field `app` at line 1 column 25"},
      {R"({"format":3,"app":"1.1.0"})", "missing field `entries` at line 1 column 26"},
      {index(R"({"root":"/d","scanned_at":1})"), "missing field `file` at line 1 column 65"},
      {index("", tree_head + R"("node_depth":4,"scanned_at":1}])"),
       "missing field `fast` at line 1 column 101"},
      {index("", tree_head + R"("node_depth":65536,"scanned_at":1,"fast":true}])"),
       "invalid value: integer `65536`, expected u16 at line 1 column 89"},
      {index("",
             tree_head + R"("node_depth":1,"scanned_at":1,"fast":true,"changed":[{"key":"/x"}]}])"),
       "missing field `tree` at line 1 column 136"},
      {R"({"format":-3,"app":"1.1.0","entries":[]})",
       "invalid value: integer `-3`, expected u32 at line 1 column 12"},
      {R"({"format":3,"app":"1.1.0","entries":[],"views":"2"})",
       "invalid type: string \"2\", expected u32 at line 1 column 50"},
  };
  EXPECT_CASES(IndexFile, cases);
}

}  // namespace
