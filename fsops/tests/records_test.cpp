/*
 * Fixes the JSON form of steps, plans and check findings, including the exact wording and position
 * of decoding errors. Text goes through reencode, which decodes it to a typed value and writes it
 * again, so a table row needs just an input and the expected string. Steps and plans can fail to
 * be written, because their paths must survive a round trip. Findings are display text and are
 * always written.
 */
#include "zelto_fsops/check/issue.hpp"
#include "zelto_fsops/op.hpp"
#include "zelto_fsops/plan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelto_base::record::compact;
using zelto_base::record::decode;
using zelto_base::record::Json;

template <class T>
std::string reencode(const std::string& text) {
  // An error comes back as the result string, so accepted and refused inputs are compared the same
  // way. A failure while writing gets a prefix that tells it from a decoding error.
  auto r = decode<T>(text);
  if (!r) return r.error();
  auto j = zelto_fsops::write_json(*r);
  if (!j) return "write error: " + j.error();
  return compact(*j);
}

// "out" is the rewritten JSON or the error text, depending on the test.
struct Case {
  std::string in;
  std::string out;
};

TEST(OpRecord, RoundTripsInMemberOrder) {
  // Output follows the type's own member order whatever order came in. The "dst" in the third row
  // belongs to another variant and is dropped like any unknown member.
  const std::vector<Case> cases = {
      {R"({"op":"relocate","mode":"move","src":"/a","dst":"/b"})",
       R"({"op":"relocate","mode":"move","src":"/a","dst":"/b"})"},
      // The tag need not come first; stray members, also of other variants, are dropped.
      {R"({"src":"/d/x.txt","new_name":"y.txt","op":"rename"})",
       R"({"op":"rename","src":"/d/x.txt","new_name":"y.txt"})"},
      {R"({"op":"rename","src":"/x","new_name":"y","dst":"/z","extra":{"a":[1,{}]}})",
       R"({"op":"rename","src":"/x","new_name":"y"})"},
      {R"({"target":"/t","hold":"/h","src":"/s","op":"replace_with_link"})",
       R"({"op":"replace_with_link","src":"/s","hold":"/h","target":"/t"})"},
      {R"({"op":"relocate","mode":"copy_verify_and_link","src":"/é \"q\"","dst":"/b\u0001"})",
       "{\"op\":\"relocate\",\"mode\":\"copy_verify_and_link\",\"src\":\"/é \\\"q\\\"\","
       "\"dst\":\"/b\\u0001\"}"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode<zelto_fsops::Op>(c.in), c.out) << c.in;
  // Each mode's text must come back unchanged, so renaming a mode would break plans and journals
  // already stored.
  for (auto mode : {"link_only", "move", "move_and_link", "copy_verify", "copy_verify_and_link"}) {
    const std::string text =
        std::string(R"({"op":"relocate","mode":")") + mode + R"(","src":"/a","dst":"/b"})";
    EXPECT_EQ(reencode<zelto_fsops::Op>(text), text);
  }
}

TEST(OpRecord, Refusals) {
  // Errors about the tag point at the tag: "Rename" ends at column 14 of its line. Errors in other
  // members point at the closing brace, as with the mode "Move" at column 53, since the tag may
  // come last and members cannot be judged before it is known. A value of the wrong container type
  // is reported just before its opening bracket, hence column 0 for the array.
  const std::vector<Case> cases = {
      {R"({"op":"Rename","src":"/x","new_name":"y"})",
       "unknown variant `Rename`, expected one of `relocate`, `rename`, `replace_with_link` at "
       "line 1 "
       "column 14"},
      {R"({"src":"/x","new_name":"y"})", "missing field `op` at line 1 column 27"},
      {R"({"op":"rename","op":"rename","src":"/x","new_name":"y"})",
       "duplicate field `op` at line 1 column 19"},
      {R"({"op":3,"src":"/x"})",
       "invalid type: integer `3`, expected variant identifier at line 1 column 7"},
      {R"(["relocate"])",
       "invalid type: sequence, expected internally tagged enum Op at line 1 column 0"},
      {R"({"op":"relocate","mode":"move","src":"/a"})", "missing field `dst` at line 1 column 42"},
      {R"({"op":"relocate","src":"/a"})", "missing field `mode` at line 1 column 28"},
      {R"({"op":"replace_with_link","src":"/a","target":"/t"})",
       "missing field `hold` at line 1 column 51"},
      {R"({"op":"rename","src":"/a"})", "missing field `new_name` at line 1 column 26"},
      {R"({"op":"relocate","mode":"Move","src":"/a","dst":"/b"})",
       "unknown variant `Move`, expected one of `link_only`, `move`, `move_and_link`, "
       "`copy_verify`, "
       "`copy_verify_and_link` at line 1 column 53"},
      {R"({"op":"rename","src":5,"new_name":"y"})",
       "invalid type: integer `5`, expected path string at line 1 column 38"},
      {R"({"op":"rename","src":"/a","new_name":null})",
       "invalid type: null, expected a string at line 1 column 42"},
      {R"({"op":"rename","src":"/a","src":"/b","new_name":"y"})",
       "duplicate field `src` at line 1 column 52"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode<zelto_fsops::Op>(c.in), c.out) << c.in;
}

TEST(PlanRecord, RoundTripsAndDefaults) {
  // A missing summary reads as an empty string and is written out as one, so a record may gain a
  // member on its first round trip. Empty "ops" stay as an empty list.
  const std::vector<Case> cases = {
      {R"({"ops":[{"op":"rename","src":"/a","new_name":"b"}],"summary":"s","plan_id":"pln_1"})",
       R"({"plan_id":"pln_1","summary":"s","ops":[{"op":"rename","src":"/a","new_name":"b"}]})"},
      {R"({"plan_id":"pln_2","ops":[]})", R"({"plan_id":"pln_2","summary":"","ops":[]})"},
      {R"({"plan_id":"p","ops":[],"note":{"deep":[[]]}})",
       R"({"plan_id":"p","summary":"","ops":[]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode<zelto_fsops::Plan>(c.in), c.out) << c.in;
}

TEST(PlanRecord, Refusals) {
  // "plan_id" and "ops" have no default, unlike "summary". A plan with one bad step is refused as
  // a whole; "move" in the last row is a mode and not a step tag, and its text ends at column 76.
  const std::vector<Case> cases = {
      {R"({"plan_id":"p"})", "missing field `ops` at line 1 column 15"},
      {R"({"ops":[]})", "missing field `plan_id` at line 1 column 10"},
      {R"({"plan_id":"p","ops":{}})", "invalid type: map, expected a sequence at line 1 column 21"},
      {R"({"plan_id":"p","summary":1,"ops":[]})",
       "invalid type: integer `1`, expected a string at line 1 column 26"},
      {R"("plan")", "invalid type: string \"plan\", expected struct Plan at line 1 column 6"},
      // The first element that fails ends the read.
      {R"({"plan_id":"p","ops":[{"op":"rename","src":"/a","new_name":"b"},{"op":"move"}]})",
       "unknown variant `move`, expected one of `relocate`, `rename`, `replace_with_link` at line "
       "1 "
       "column 76"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode<zelto_fsops::Plan>(c.in), c.out) << c.in;
}

TEST(OpRecord, PathThatIsNotUtf8CannotBeWritten) {
  // The byte 0xff cannot occur in UTF-8. Writing a replacement character instead would record a
  // path that names another file, so the write fails.
  zelto_fsops::Op op = zelto_fsops::Relocate{zelto_fsops::Mode::Move, "/a\xff", "/b"};
  auto j = zelto_fsops::write_json(op);
  ASSERT_FALSE(j);
  EXPECT_EQ(j.error(), "path contains invalid UTF-8 characters");
  // The first step is fine, yet the whole plan fails: a plan is not written with a step left out.
  zelto_fsops::Plan plan{"pln_1", "", {zelto_fsops::Rename{"/ok", "n"}, op}};
  EXPECT_EQ(zelto_fsops::write_json(plan).error(), "path contains invalid UTF-8 characters");
  // 0xc3 opens a two-byte sequence that never ends, so a cut-off character is refused just like an
  // impossible byte.
  zelto_fsops::Op link = zelto_fsops::ReplaceWithLink{"/s", "/h", "/t\xc3"};
  EXPECT_FALSE(zelto_fsops::write_json(link));
}

TEST(IssueRecord, WrittenWithAppsOnlyWhenThereAreSome) {
  using zelto_fsops::check::Issue;
  using zelto_fsops::check::IssueKind;
  // An empty "apps" list leaves the key out. The byte 0xff becomes EF BF BD, the UTF-8 form of the
  // replacement character U+FFFD.
  const std::vector<std::pair<Issue, std::string>> cases = {
      {Issue{0, IssueKind::SourceMissing, "/a", {}},
       R"({"op_index":0,"kind":"source_missing","path":"/a"})"},
      {Issue{3, IssueKind::InUse, "/b", {"Finder", "Music"}},
       R"({"op_index":3,"kind":"in_use","path":"/b","apps":["Finder","Music"]})"},
      // Display text: a finding is never refused for its path.
      {Issue{1, IssueKind::LinkToNetwork, "/c\xff", {}},
       "{\"op_index\":1,\"kind\":\"link_to_network\",\"path\":\"/c\xEF\xBF\xBD\"}"},
  };
  // The plain conversion to Json has no error path, unlike write_json for steps and plans.
  for (const auto& [issue, text] : cases) EXPECT_EQ(compact(Json(issue)), text);
  // The order here is the enum's order, since the loop casts the index to an IssueKind. An
  // enumerator inserted or moved needs its word in the same position.
  const std::vector<std::string> words = {
      "source_missing",  "destination_exists",        "protected_path",    "cloud_synced",
      "invalid_name",    "insufficient_space",        "links_unsupported", "in_use",
      "link_to_network", "destination_inside_source", "outside_folder"};
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(zelto_fsops::check::issue_kind_name(static_cast<IssueKind>(i)), words[i]);
  }
}

}  // namespace
