/*
 * Decodes plan input from JSON text and checks either the text it encodes back to or the exact
 * words of the refusal. Both tests run a table of cases through one helper that returns a string
 * in either outcome. The expected texts therefore pin down field order, defaults, and the line and
 * column given in errors.
 */
#include "zelto_dup/plan_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelto_dup::DupPlanInput;

// A refusal comes back as its plain message, so a table can expect it in the same way as encoded
// JSON.
std::string reencode(const std::string& text) {
  auto r = zelto_base::record::decode<DupPlanInput>(text);
  if (!r) return r.error();
  return zelto_base::record::compact(zelto_base::record::Json(*r));
}

struct Case {
  std::string in;
  std::string out;
};

// Output has a fixed field order whatever the input's order, a missing link becomes false, and an
// unknown field such as size is dropped without an error.
TEST(DupPlanInput, RoundTripAndDefaults) {
  const std::vector<Case> cases = {
      {R"({"groups":[{"kind":"folder","keep":"/a","remove":["/b","/c"]},{"kind":"file","keep":"/x","remove":[]}],)"
       R"("rebuildable":["/n/node_modules"],"link":true})",
       R"({"groups":[{"kind":"folder","keep":"/a","remove":["/b","/c"]},{"kind":"file","keep":"/x","remove":[]}],)"
       R"("rebuildable":["/n/node_modules"],"link":true})"},
      {R"({"groups":[],"rebuildable":[]})", R"({"groups":[],"rebuildable":[],"link":false})"},
      {R"({"rebuildable":[],"groups":[{"remove":["/b"],"size":9,"keep":"/a","kind":"file"}]})",
       R"({"groups":[{"kind":"file","keep":"/a","remove":["/b"]}],"rebuildable":[],"link":false})"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode(c.in), c.out) << c.in;
}

// Columns count from 1 and mark where reading stood when the fault was known. A missing field
// shows only at the closing brace, column 18 of the first text; an unknown variant is reported at
// the end of its string, and a duplicate at the end of the second key.
TEST(DupPlanInput, Refusals) {
  const std::vector<Case> cases = {
      {R"({"rebuildable":[]})", "missing field `groups` at line 1 column 18"},
      {R"({"groups":[]})", "missing field `rebuildable` at line 1 column 13"},
      {R"({"groups":[{"kind":"Folder","keep":"/a","remove":[]}],"rebuildable":[]})",
       "unknown variant `Folder`, expected `folder` or `file` at line 1 column 27"},
      {R"({"groups":[{"kind":"file","keep":"/a"}],"rebuildable":[]})",
       "missing field `remove` at line 1 column 38"},
      {R"({"groups":[{"keep":"/a"}],"rebuildable":[]})",
       "missing field `kind` at line 1 column 24"},
      {R"({"groups":[{"kind":"file","keep":1,"remove":[]}],"rebuildable":[]})",
       "invalid type: integer `1`, expected a string at line 1 column 34"},
      {R"({"groups":[],"rebuildable":"/a"})",
       "invalid type: string \"/a\", expected a sequence at line 1 column 31"},
      {R"({"groups":[[]],"rebuildable":[]})",
       "invalid type: sequence, expected struct DupPick at line 1 column 11"},
      {R"({"groups":[],"rebuildable":[],"link":"yes"})",
       "invalid type: string \"yes\", expected a boolean at line 1 column 42"},
      {"null", "invalid type: null, expected struct DupPlanInput at line 1 column 4"},
      {R"({"groups":[],"groups":[],"rebuildable":[]})",
       "duplicate field `groups` at line 1 column 21"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode(c.in), c.out) << c.in;
}

}  // namespace
