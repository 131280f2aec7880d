#include "zelto_desktop_lib/ai/records.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using zelto_base::record::compact;
using zelto_base::record::Json;
using namespace zelto_desktop_lib::ai;

TEST(AiRecords, ConfigViewAndTestReport) {
  ConfigView v{zelto_ai::ProviderKind::Ollama,
               "http://127.0.0.1:11434",
               "llama",
               {},
               false,
               false,
               false,
               false,
               false,
               0.5F};
  EXPECT_EQ(
      compact(Json(v)),
      R"({"kind":"ollama","base_url":"http://127.0.0.1:11434","model":"llama","models":[],"has_key":false,)"
      R"("needs_key":false,"takes_key":false,"big_payload":false,"judge":false,"threshold":0.5})");
  EXPECT_EQ(compact(Json(TestReport{false, 0, std::nullopt, "ai-not-connected", std::nullopt})),
            R"({"ok":false,"ms":0,"model":null,"code":"ai-not-connected","detail":null})");
  EXPECT_EQ(compact(Json(TestReport{true, 120, "m-1", std::nullopt, std::nullopt})),
            R"({"ok":true,"ms":120,"model":"m-1","code":null,"detail":null})");
}

TEST(AiRecords, AnswerWithAndWithoutPlan) {
  Answer none{"No plan.", std::nullopt, {}, std::nullopt, {"find", "find"}, std::nullopt};
  EXPECT_EQ(
      compact(*write_json(none)),
      R"({"text":"No plan.","preview":null,"confidences":[],"preset":null,"tools_used":["find","find"],)"
      R"("refusal":null})");
  zelto_fsops::Op op = zelto_fsops::Relocate{zelto_fsops::Mode::Move, "/a", "/b"};
  Answer with{"",
              zelto_desktop_lib::plans::PlanView{
                  {"pln_1", "", {op}}, {zelto_desktop_lib::plans::op_view(0, op, 1)}, {}, 1},
              {0.25F, std::numeric_limits<float>::quiet_NaN()},
              "idle-games",
              {},
              zelto_ai::refusal::Refusal{{zelto_ai::refusal::Reason::System}, false}};
  EXPECT_EQ(
      compact(*write_json(with)),
      R"({"text":"","preview":{"plan":{"plan_id":"pln_1","summary":"","ops":[{"op":"relocate","mode":"move",)"
      R"("src":"/a","dst":"/b"}]},"ops":[{"index":0,"kind":"relocate","mode":"move","src":"/a","dst":"/b",)"
      R"("bytes":1}],"issues":[],"total_bytes":1},"confidences":[0.25,null],"preset":"idle-games",)"
      R"("tools_used":[],"refusal":{"reasons":["system"],"windows_made":false}})");
}

}  // namespace
