/*
 * Pins the exact JSON of a plan reply, including key order, with and without a preview.
 */
#include "zelto_desktop_lib/dup/records.hpp"

#include <gtest/gtest.h>

namespace {

using zelto_base::record::compact;
using zelto_desktop_lib::dup::PlanReply;

TEST(DupPlanReply, NullPreviewStillCarriesSummaryAndSkipped) {
  EXPECT_EQ(compact(*write_json(PlanReply{std::nullopt, "nothing", 2})),
            R"({"preview":null,"summary":"nothing","skipped":2})");
  zelto_fsops::Op op = zelto_fsops::ReplaceWithLink{"/b", "/h/b", "/a"};
  // The view of a link operation reports the link's target /a as dst and has a null mode. The
  // holding path /h/b appears only in the plan's own operation, so the two lists are not
  // interchangeable.
  PlanReply reply{zelto_desktop_lib::plans::PlanView{
                      {"pln_1", "s", {op}}, {zelto_desktop_lib::plans::op_view(0, op, 4)}, {}, 4},
                  "s", 0};
  EXPECT_EQ(
      compact(*write_json(reply)),
      R"({"preview":{"plan":{"plan_id":"pln_1","summary":"s","ops":[{"op":"replace_with_link",)"
      R"("src":"/b","hold":"/h/b","target":"/a"}]},"ops":[{"index":0,"kind":"replace_with_link",)"
      R"("mode":null,"src":"/b","dst":"/a","bytes":4}],"issues":[],"total_bytes":4},"summary":"s",)"
      R"("skipped":0})");
}

}  // namespace
