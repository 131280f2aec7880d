/*
 * Checks the way from a model's free-text reply to a plan that may be used, and the reading of a
 * refusal code. extract_plan finds the JSON in the reply and builds a Plan, and validate_plan then
 * compares the plan's paths with the allowed roots. The validation test makes its plans through
 * extract_plan, so a fault in reading shows up there as well. The refusal code is checked on its
 * own, through two JSON representations.
 */
#include "zelto_ai/plan_reply.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nlohmann::json;
using zelto_ai::AiError;
using zelto_ai::extract_plan;
using zelto_ai::validate_plan;
using zelto_fsops::Plan;

// Folds the three possible outcomes into one string, so that a table row needs only one expected
// text: the message of a failed extraction, the plan written back as compact JSON, or the writer's
// error.
std::string plan_text(const std::expected<Plan, AiError>& p) {
  if (!p) return p.error().display();
  auto j = zelto_fsops::write_json(*p);
  return j ? zelto_base::record::compact(*j) : j.error();
}

// Plans are compared after being written back, so differences in spelling vanish: the output has a
// fixed key order, an unknown key such as "extra" is gone, and a missing summary becomes "".
TEST(ExtractPlan, FindsAndReadsThePlan) {
  const std::string no_plan = "AI 응답에서 작업 계획을 찾을 수 없습니다";
  struct Case {
    std::string reply;
    std::string plan;
  };
  // An operation may be an object or an array read by position, so ["rename","/g","h"] gives src
  // "/g" and new_name "h". A mode may be a string or an object with one key whose value is null or
  // {}. Duplicate keys, unknown operations or modes, a missing "ops" and arrays of the wrong
  // length all give the same message as a reply without any plan.
  const std::vector<Case> cases = {
      {R"(Here is the plan: {"plan_id":"p1","summary":"s","ops":[]} Thanks.)",
       R"({"plan_id":"p1","summary":"s","ops":[]})"},
      {R"({"ops":[{"src":"/a","op":"rename","new_name":"b"}],"plan_id":"p","extra":1})",
       R"({"plan_id":"p","summary":"","ops":[{"op":"rename","src":"/a","new_name":"b"}]})"},
      {R"({"plan_id":"p","ops":[{"op":"relocate","mode":{"move_and_link":null},"src":"/a","dst":"/b"},)"
       R"({"op":"relocate","mode":{"copy_verify":{}},"src":"/c","dst":"/d"},)"
       R"(["relocate","link_only","/e","/f"],["rename","/g","h"],["replace_with_link","/i","/j","/k"]]})",
       R"({"plan_id":"p","summary":"","ops":[{"op":"relocate","mode":"move_and_link","src":"/a","dst":"/b"},)"
       R"({"op":"relocate","mode":"copy_verify","src":"/c","dst":"/d"},)"
       R"({"op":"relocate","mode":"link_only","src":"/e","dst":"/f"},{"op":"rename","src":"/g","new_name":"h"},)"
       R"({"op":"replace_with_link","src":"/i","hold":"/j","target":"/k"}]})"},
      {R"(["p","sum",[]])", no_plan},  // no braces around an array-only reply
      {R"(x {"plan":["p","sum",[]]} y)", no_plan},
      {"} before {", no_plan},
      {"no braces at all", no_plan},
      {R"({"plan_id":"p","ops":[}])", no_plan},  // invalid JSON is no plan, not a format error
      {R"({"plan_id":"p","summary":"s"})", no_plan},
      {R"({"plan_id":"p","plan_id":"q","ops":[]})", no_plan},
      {R"({"plan_id":"p","ops":[{"op":"relocate","op":"rename","src":"/a","new_name":"b"}]})",
       no_plan},
      {R"({"plan_id":"p","ops":[{"op":1,"src":"/a"}]})", no_plan},
      {R"({"plan_id":"p","ops":[{"op":"delete","src":"/a"}]})", no_plan},
      {R"({"plan_id":"p","ops":[{"op":"relocate","mode":"move","src":"/a"}]})", no_plan},
      {R"({"plan_id":"p","ops":[{"op":"relocate","mode":{"move":1},"src":"/a","dst":"/b"}]})",
       no_plan},
      {R"({"plan_id":"p","ops":[{"op":"relocate","mode":{"move":null,"copy_verify":null},"src":"/a","dst":"/b"}]})",
       no_plan},
      {R"({"plan_id":"p","ops":[["relocate","move","/a"]]})", no_plan},
      {R"({"plan_id":"p","ops":[["relocate","move","/a","/b","/c"]]})", no_plan},
      {R"({"plan_id":"p","ops":[["rename","/a",3]]})", no_plan},
  };
  for (const auto& c : cases) EXPECT_EQ(plan_text(extract_plan(c.reply)), c.plan) << c.reply;

  // A plan nested past the depth limit is no plan, and the reader stays standing.
  const std::string deep =
      R"({"plan_id":"p","ops":[)" + std::string(200, '[') + std::string(200, ']') + "]}";
  // The 200 nested arrays are well-formed JSON, so it is the depth alone that makes the reader
  // give up.
  EXPECT_EQ(plan_text(extract_plan(deep)), no_plan);
}

// Paths are compared by whole components and with exact case. A root itself is allowed as a source
// or destination, and the slash at the end of "/mnt/big/" makes no difference.
TEST(ValidatePlan, PathsStayUnderTheRoots) {
  const std::vector<std::filesystem::path> roots = {"/home/me/Downloads", "/mnt/big/"};
  struct Case {
    std::string ops;
    std::string outside;  // empty: the plan passes
  };
  // A path with ".." is refused even when its text starts with a root: "/mnt/big/../../etc/a"
  // leads out to /etc. The replace_with_link row is refused although its three paths lie under a
  // root, and the error then names src.
  const std::vector<Case> cases = {
      {R"([{"op":"relocate","mode":"move","src":"/home/me/Downloads/a","dst":"/mnt/big/a"}])", ""},
      {R"([{"op":"relocate","mode":"move","src":"/home/me/Downloads","dst":"/mnt/big"}])", ""},
      {R"([{"op":"rename","src":"/mnt/big/x","new_name":"y z.txt"}])", ""},
      {R"([{"op":"relocate","mode":"move","src":"/home/me/DownloadsX/a","dst":"/mnt/big/a"}])",
       "/home/me/DownloadsX/a"},
      {R"([{"op":"relocate","mode":"move","src":"/home/me/downloads/a","dst":"/mnt/big/a"}])",
       "/home/me/downloads/a"},  // another folder on a case-sensitive system
      {R"([{"op":"relocate","mode":"move","src":"/home/me/Downloads/a","dst":"/mnt/big/../../etc/a"}])",
       "/mnt/big/../../etc/a"},
      {R"([{"op":"relocate","mode":"move","src":"/home/me/Downloads/..","dst":"/mnt/big/a"}])",
       "/home/me/Downloads/.."},
      {R"([{"op":"relocate","mode":"move","src":"/mnt/big/a","dst":"/tmp/a"}])", "/tmp/a"},
      {R"([{"op":"replace_with_link","src":"/mnt/big/a","hold":"/mnt/big/h","target":"/mnt/big/t"}])",
       "/mnt/big/a"},
      {R"([{"op":"rename","src":"/home/x","new_name":"y"}])", "/home/x"},
      // A new name is no path: the pre-flight check calls a bad one invalid_name.
      {R"([{"op":"rename","src":"/mnt/big/x","new_name":"../../etc/passwd"}])", ""},
      {R"([{"op":"rename","src":"/mnt/big/x","new_name":"sub/y"}])", ""},
      {R"([{"op":"rename","src":"/mnt/big/x","new_name":""}])", ""},
      {R"([{"op":"rename","src":"/mnt/big/x","new_name":"."}])", ""},
      {R"([{"op":"rename","src":"/mnt/big/x","new_name":".."}])", ""},
      {R"([{"op":"rename","src":"/mnt/big/x","new_name":"a\u0000b"}])", ""},
      {R"([{"op":"rename","src":"/mnt/big/x","new_name":"..."}])", ""},
  };
  for (const auto& c : cases) {
    // The summary is left out, which extract_plan accepts, so a row needs to give only the
    // operations.
    auto plan = extract_plan(R"({"plan_id":"p","ops":)" + c.ops + "}");
    // Stops before the plan is dereferenced below if the row could not be read.
    ASSERT_TRUE(plan.has_value()) << c.ops;
    auto r = validate_plan(*plan, roots);
    if (c.outside.empty()) {
      // The streamed message is evaluated only when the check fails, so error() is not called on a
      // passing result.
      EXPECT_TRUE(r.has_value()) << c.ops << ": " << r.error().display();
    } else {
      ASSERT_FALSE(r.has_value()) << c.ops;
      // The error must carry the offending path exactly as the plan wrote it, not a normalized
      // form.
      EXPECT_EQ(r.error(), AiError::plan_outside(c.outside)) << c.ops;
    }
  }
  // No roots, or only an empty one, allow nothing; "/" allows every absolute path.
  Plan one{"p", "", {zelto_fsops::Rename{"/a/b", "c"}}};
  EXPECT_FALSE(validate_plan(one, {}).has_value());
  EXPECT_FALSE(validate_plan(one, {""}).has_value());
  EXPECT_TRUE(validate_plan(one, {"/"}).has_value());
  // With no operations there is no path to refuse, so even an empty list of roots passes.
  EXPECT_TRUE(validate_plan(Plan{"p", "", {}}, {}).has_value());
}

// Case and outer white space are ignored, and one space or hyphen counts as an underscore. Two
// spaces are not folded into one, so "not  found" matches nothing, and neither does a longer word
// such as "deleted".
TEST(DeclinedCode, ForgivingSpellings) {
  using zelto_ai::refusal::Reason;
  struct Case {
    json value;
    std::optional<Reason> reason;
  };
  const std::vector<Case> cases = {
      {"delete", Reason::Delete},
      {" SYSTEM ", Reason::System},
      {"Not Found", Reason::NotFound},
      {"not-found", Reason::NotFound},
      {"not_found", Reason::NotFound},
      {"Unsupported", Reason::Unsupported},
      {"deleted", std::nullopt},
      {"not  found", std::nullopt},
      {3, std::nullopt},
      {json::array({"delete"}), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zelto_ai::declined_code(c.value), c.reason) << c.value.dump();
    // The same value is written out and read again with the project's own parser, because
    // declined_code takes both JSON types and must give the same answer for each.
    auto node = zelto_base::json::parse(c.value.dump());
    ASSERT_TRUE(node.has_value());
    EXPECT_EQ(zelto_ai::declined_code(*node), c.reason) << c.value.dump();
  }
}

}  // namespace
