#include "zelto_export/plan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelto_base::record::compact;
using zelto_base::record::Json;
using zelto_export::Plan;

std::string reencode(const std::string& text) {
  auto r = zelto_base::record::decode<Plan>(text);
  if (!r) return r.error();
  return compact(Json(*r));
}

struct Case {
  std::string in;
  std::string out;
};

std::string plan_with(const std::string& files, const std::string& skipped = "[]") {
  return R"({"kind":"miro","title":"T","intro":"I","files":)" + files + R"(,"skipped":)" + skipped +
         R"(,"skipped_more":0})";
}

TEST(ExportPlan, RoundTrip) {
  const std::string full =
      R"({"kind":"notion","title":"Folder","intro":"From Zelto","files":[{"path":"a/b.md","bytes":5,)"
      R"("action":{"how":"inline"}},{"path":"c.png","bytes":9,"action":{"how":"upload","media":"image",)"
      R"("mime":"image/png"}}],"skipped":[["big.iso","too_large"],["x.lnk","online_only"]],"skipped_more":3})";
  const std::vector<Case> cases = {
      {full, full},
      {plan_with("[]"), plan_with("[]")},
      // Extra members of an inline action are skipped; the tag may come last.
      {plan_with(R"([{"path":"a","bytes":1,"action":{"media":"pdf","how":"inline"}}])"),
       plan_with(R"([{"path":"a","bytes":1,"action":{"how":"inline"}}])")},
      {plan_with(
           R"([{"path":"a","bytes":1,"action":{"mime":"application/pdf","media":"pdf","how":"upload"}}])"),
       plan_with(
           R"([{"path":"a","bytes":1,"action":{"how":"upload","media":"pdf","mime":"application/pdf"}}])")},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode(c.in), c.out) << c.in;
}

TEST(ExportPlan, Refusals) {
  const std::vector<Case> cases = {
      {plan_with(R"([{"path":"a","bytes":1,"action":{"how":"upload","media":"image"}}])"),
       "missing field `mime` at line 1 column 111"},
      {plan_with(R"([{"path":"a","bytes":1,"action":{"how":"upload","mime":"x"}}])"),
       "missing field `media` at line 1 column 106"},
      {plan_with(R"([{"path":"a","bytes":1,"action":{"how":"Inline"}}])"),
       "unknown variant `Inline`, expected `inline` or `upload` at line 1 column 94"},
      {plan_with(R"([{"path":"a","bytes":1,"action":{"media":"file"}}])"),
       "missing field `how` at line 1 column 95"},
      {plan_with(R"([{"path":"a","bytes":1,"action":"inline"}])"),
       "invalid type: string \"inline\", expected internally tagged enum Action at line 1 column "
       "87"},
      {plan_with(R"([{"path":"a","bytes":1,"action":{"how":"upload","media":"gif","mime":"x"}}])"),
       "unknown variant `gif`, expected one of `file`, `image`, `pdf`, `audio`, `video`, "
       "`document` at line 1 column 120"},
      {plan_with(R"([{"path":"a","action":{"how":"inline"}}])"),
       "missing field `bytes` at line 1 column 86"},
      {plan_with("[]", R"([["a"]])"),
       "invalid length 1, expected a tuple of size 2 at line 1 column 65"},
      {plan_with("[]", R"([["a","empty","x"]])"), "trailing characters at line 1 column 74"},
      {plan_with("[]", R"([["a","gone"]])"),
       "unknown variant `gone`, expected one of `too_large`, `unsupported`, `too_many`, `empty`, "
       "`online_only`, `unreadable` at line 1 column 72"},
      {plan_with("[]", R"([{"a":"empty"}])"),
       "invalid type: map, expected a tuple of size 2 at line 1 column 61"},
      {R"({"kind":"slack","title":"T","intro":"I","files":[],"skipped":[],"skipped_more":0})",
       "unknown variant `slack`, expected `notion` or `miro` at line 1 column 15"},
      {R"({"kind":"Notion","title":"T","intro":"I","files":[],"skipped":[],"skipped_more":0})",
       "unknown variant `Notion`, expected `notion` or `miro` at line 1 column 16"},
      {R"({"kind":"miro","title":"T","intro":"I","files":[],"skipped":[]})",
       "missing field `skipped_more` at line 1 column 63"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode(c.in), c.out) << c.in;
}

}  // namespace
