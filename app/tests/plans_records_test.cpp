/*
 * Checks the JSON that plans turn into: the display row of an operation, the same row as a free
 * value, and a whole preview. Rows are only shown, so they replace bytes that are not UTF-8 and
 * always come out. The plan inside a preview keeps its paths exact, so one bad path makes writing
 * the whole preview fail.
 */
#include "zelto_desktop_lib/plans/records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelto_base::record::compact;
using zelto_base::record::Json;
using zelto_desktop_lib::plans::op_view;
using zelto_desktop_lib::plans::PlanView;
using zelto_fsops::Mode;

TEST(OpView, RowsPerKind) {
  struct Case {
    zelto_fsops::Op op;
    std::string row;
  };
  // In the third case the trailing slash does not turn sub into a parent: the destination is
  // /d/other, not /d/sub/other, while src stays as given. The link case shows /t as its
  // destination, and /h appears nowhere in the row.
  const std::vector<Case> cases = {
      {zelto_fsops::Relocate{Mode::MoveAndLink, "/a/b", "/c/b"},
       R"({"index":2,"kind":"relocate","mode":"move_and_link","src":"/a/b","dst":"/c/b","bytes":7})"},
      {zelto_fsops::Rename{"/d/x.txt", "y.txt"},
       R"({"index":2,"kind":"rename","mode":null,"src":"/d/x.txt","dst":"/d/y.txt","bytes":7})"},
      {zelto_fsops::Rename{"/d/sub/", "other"},
       R"({"index":2,"kind":"rename","mode":null,"src":"/d/sub/","dst":"/d/other","bytes":7})"},
      {zelto_fsops::ReplaceWithLink{"/s", "/h", "/t"},
       R"({"index":2,"kind":"replace_with_link","mode":null,"src":"/s","dst":"/t","bytes":7})"},
      // Rows are display text: bytes that are not UTF-8 become U+FFFD instead of failing.
      {zelto_fsops::Rename{"/d/\xff", "n"},
       "{\"index\":2,\"kind\":\"rename\",\"mode\":null,\"src\":\"/d/\xEF\xBF\xBD\",\"dst\":\"/d/"
       "n\","
       "\"bytes\":7}"},
  };
  for (const auto& c : cases) EXPECT_EQ(compact(Json(op_view(2, c.op, 7))), c.row);
}

TEST(OpView, FreeValueHasMembersInNameOrder) {
  // The free value sorts its members by name, while the typed row starts with index, so the two
  // texts differ for the same row.
  auto row = op_view(0, zelto_fsops::Relocate{Mode::Move, "/a", "/b"}, 1);
  EXPECT_EQ(zelto_desktop_lib::plans::free_json(row).dump(),
            R"({"bytes":1,"dst":"/b","index":0,"kind":"relocate","mode":"move","src":"/a"})");
}

TEST(PlanView, WrittenWholeOrNotAtAll) {
  zelto_fsops::Op op = zelto_fsops::Relocate{Mode::Move, "/a", "/b"};
  PlanView view{
      zelto_fsops::Plan{"pln_1", "s", {op}},
      {op_view(0, op, 5)},
      {zelto_fsops::check::Issue{0, zelto_fsops::check::IssueKind::DestinationExists, "/b", {}}},
      5};
  auto j = zelto_desktop_lib::plans::preview_json(view);
  ASSERT_TRUE(j);
  // The issue's empty fourth member leaves no trace in the text.
  EXPECT_EQ(
      compact(*j),
      R"({"plan":{"plan_id":"pln_1","summary":"s","ops":[{"op":"relocate","mode":"move","src":"/a","dst":"/b"}]},)"
      R"("ops":[{"index":0,"kind":"relocate","mode":"move","src":"/a","dst":"/b","bytes":5}],)"
      R"("issues":[{"op_index":0,"kind":"destination_exists","path":"/b"}],"total_bytes":5})");
  EXPECT_EQ(compact(*zelto_desktop_lib::plans::preview_json(std::nullopt)), "null");

  // The byte 0xfe never occurs in UTF-8. Its row could still be made two lines below, so the
  // failure comes from the plan's own path.
  zelto_fsops::Op bad = zelto_fsops::Rename{"/\xfe", "n"};
  view.plan.ops.push_back(bad);
  view.ops.push_back(op_view(1, bad, 0));
  auto failed = zelto_desktop_lib::plans::preview_json(view);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "path contains invalid UTF-8 characters");
}

}  // namespace
