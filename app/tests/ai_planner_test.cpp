// The planner's rounds against a fake provider: the round budget, calls the planner does
// not list, the deadline that withholds the tools, and the Linux paths each dialect is told.
#include "ai_view_fixture.hpp"

#include "zelto_desktop_lib/ai/planner.hpp"

#include <zelto_testsupport/fake_http.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace zelto_desktop_lib::ai_test {
namespace {

using nlohmann::json;
using zelto_testsupport::FakeHttp;

json calls(const std::vector<std::pair<std::string, json>>& list) {
  json tc = json::array();
  for (const auto& [name, args] : list) {
    tc.push_back(
        {{"type", "function"}, {"function", {{"name", name}, {"arguments", args.dump()}}}});
  }
  return {
      {"path", "/v1/chat/completions"},
      {"times", 1},
      {"body",
       {{"choices", json::array({{{"message", {{"content", nullptr}, {"tool_calls", tc}}}}})}}}};
}

json final_text(const std::string& text) {
  return {{"path", "/v1/chat/completions"},
          {"times", 1},
          {"body", {{"choices", json::array({{{"message", {{"content", text}}}}})}}}};
}

class Planner : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fake_.ok()) << fake_.error();
    config_.kind = zelto_ai::ProviderKind::OpenAiCompatible;
    config_.base_url = fake_.base();
    config_.model = "m";
  }

  std::expected<ai::PlannerReply, ai::Fail> ask(
      const ai::MonotonicClock& now = std::chrono::steady_clock::now) {
    return ai::ask({config_, key_, view_, volumes_, loose_, "tidy", "en", "me"}, now);
  }

  std::vector<json> bodies() {
    std::vector<json> out;
    for (const auto& e : fake_.log()) out.push_back(json::parse(e["body"].get<std::string>()));
    return out;
  }

  FakeHttp fake_;
  zelto_ai::ProviderConfig config_;
  std::optional<std::string> key_ = "sk-1";
  view::ScanView view_ = sample_view();
  std::vector<zelto_scan::volumes::Volume> volumes_ = sample_volumes();
  std::vector<zelto_ai::presets::FileFact> loose_;
};

TEST_F(Planner, RoundBudgetRunsOutAndUnknownNamesAreNotListed) {
  // Long names make each find_dirs result large: the round's 40960 bytes run out after a
  // few calls, and the rest are answered without running.
  view_.categories[0].top.clear();
  for (int i = 0; i < 50; ++i) {
    view_.categories[0].top.push_back(folder(
        "/home/me/Games/" + std::string(600, 'a' + static_cast<char>(i % 26)) + std::to_string(i),
        1000, std::nullopt));
  }
  std::vector<std::pair<std::string, json>> many(6, {"find_dirs", json{{"limit", 50}}});
  many.insert(many.begin(), {"Drives", json::object()});
  fake_.script(json::array({calls(many), final_text("{}")}));
  auto r = ask();
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->text, "{}");

  const auto b = bodies();
  ASSERT_EQ(b.size(), 2U);
  std::vector<json> results;
  for (const auto& m : b[1]["messages"]) {
    if (m["role"] == "tool") results.push_back(json::parse(m["content"].get<std::string>()));
  }
  ASSERT_EQ(results.size(), 7U);
  EXPECT_EQ(results[0]["error"],
            "unknown tool; use find_dirs, folder_info, list_children or drives");
  EXPECT_EQ(results[1]["truncated"], true);  // the first cut fills the budget
  const json used_up = {
      {"error", "tool result budget for this round is used up; use what you have"}};
  EXPECT_EQ(results.back(), used_up);
  std::size_t total = 0;
  std::size_t ran = 0;
  for (const auto& res : results) {
    total += zelto_ai::wire::dump(res).size();
    if (res != used_up && !res.contains("error")) ++ran;
  }
  EXPECT_EQ(r->tools_used, std::vector<std::string>(ran, "find_dirs"));
  EXPECT_LE(total, ai::kRoundBudget + 200);  // the fixed error texts may go a little over
}

TEST_F(Planner, TheDeadlineWithholdsTheTools) {
  // 250 s pass during the first round: the second has less than a minute left, forbids
  // calls, and calls it still gets are dropped.
  auto start = std::chrono::steady_clock::now();
  int reads = 0;
  auto clock = [&] { return start + std::chrono::seconds(reads++ < 2 ? 0 : 250); };
  fake_.script(
      json::array({calls({{"drives", json::object()}}), calls({{"drives", json::object()}})}));
  auto r = ask(clock);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->text, "");
  EXPECT_EQ(r->tools_used, std::vector<std::string>{"drives"});
  const auto b = bodies();
  ASSERT_EQ(b.size(), 2U);
  EXPECT_EQ(b[0]["tool_choice"], "auto");
  EXPECT_EQ(b[1]["tool_choice"], "none");
  EXPECT_EQ(b[1]["tools"].size(), 4U);
}

TEST_F(Planner, FailuresEndTheRun) {
  // A rejection of tools only counts in the first round.
  fake_.script(json::array({calls({{"drives", json::object()}}),
                            {{"path", "/v1/chat/completions"},
                             {"status", 400},
                             {"body", {{"error", {{"message", "tool_choice is invalid"}}}}}}}));
  auto r = ask();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().to_api_error().code, "ai-failed");
  EXPECT_EQ(r.error().to_api_error().detail, "HTTP 400: tool_choice is invalid");
  EXPECT_EQ(fake_.log().size(), 2U);

  // A reply that is no chat completion at all.
  fake_.reset();
  fake_.script(json::array({{{"path", "/v1/chat/completions"}, {"body", "not json"}}}));
  r = ask();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().to_api_error().code, "err-generic");
}

TEST_F(Planner, GeminiRefusingAJsonReplyWithToolsIsAskedAgainWithoutIt) {
  config_.kind = zelto_ai::ProviderKind::Gemini;
  const std::string path = "/v1beta/models/m:generateContent";
  const json call = {
      {"candidates",
       json::array(
           {{{"content",
              {{"parts", json::array({{{"functionCall",
                                        {{"name", "drives"}, {"args", json::object()}}}}})}}}}})}};
  const json text = {
      {"candidates",
       json::array({{{"content", {{"parts", json::array({{{"text", "{\"ops\":[]}"}}})}}}}})}};
  fake_.script(json::array(
      {{{"path", path},
        {"times", 1},
        {"status", 400},
        {"body",
         {{"error",
           {{"code", 400},
            {"message",
             "Function calling with a response mime type: 'application/json' is unsupported"}}}}}},
       {{"path", path}, {"times", 1}, {"body", call}},
       {{"path", path}, {"times", 1}, {"body", text}}}));
  auto r = ask();
  ASSERT_TRUE(r.has_value()) << r.error().to_api_error().detail;
  EXPECT_EQ(r->text, "{\"ops\":[]}");
  EXPECT_EQ(r->tools_used, std::vector<std::string>{"drives"});
  const auto sent = bodies();
  ASSERT_EQ(sent.size(), 3U);
  EXPECT_EQ(sent[0]["generationConfig"]["responseMimeType"], "application/json");
  for (std::size_t i = 1; i < sent.size(); ++i) {
    EXPECT_TRUE(sent[i].contains("tools")) << i;
    EXPECT_FALSE(sent[i].contains("generationConfig") &&
                 sent[i]["generationConfig"].contains("responseMimeType"))
        << i;
  }
}

TEST_F(Planner, OtherDialectsAreNotAskedAgainWithoutJsonMode) {
  fake_.script(json::array({{{"path", "/v1/chat/completions"},
                             {"times", 1},
                             {"status", 400},
                             {"body", {{"error", {{"message", "response mime type refused"}}}}}},
                            final_text("{}")}));
  auto r = ask();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(fake_.log().size(), 1U);
}

// Every string of a sent body, depth first: the system prompt and the input wherever the
// dialect puts them.
void strings_of(const json& j, std::vector<std::string>& out) {
  if (j.is_string()) {
    out.push_back(j.get<std::string>());
  } else if (j.is_structured()) {
    for (const auto& v : j) strings_of(v, out);
  }
}

TEST_F(Planner, EveryDialectIsToldLinuxPathsAndNoDriveLetters) {
  using zelto_ai::ProviderKind;
  struct Case {
    ProviderKind kind;
    const char* path;
    json reply;
    bool example;  // the compact rules show an example op with its paths
  };
  const json chat = {{"choices", json::array({{{"message", {{"content", "{}"}}}}})}};
  const std::vector<Case> cases = {
      {ProviderKind::Anthropic,
       "/v1/messages",
       {{"content", json::array({{{"type", "text"}, {"text", "{}"}}})}},
       false},
      {ProviderKind::OpenAiCompatible, "/v1/chat/completions", chat, true},
      {ProviderKind::Ollama, "/api/chat", {{"message", {{"content", "{}"}}}}, true},
      {ProviderKind::Deepseek, "/chat/completions", chat, true},
      {ProviderKind::DeepseekCompatible, "/chat/completions", chat, true},
      {ProviderKind::Kimi, "/v1/chat/completions", chat, false},
      {ProviderKind::Gemini,
       "/v1beta/models/m:generateContent",
       {{"candidates", json::array({{{"content", {{"parts", json::array({{{"text", "{}"}}})}}}}})}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(zelto_ai::kind_name(c.kind)));
    fake_.reset();
    config_.kind = c.kind;
    fake_.script(json::array({{{"path", c.path}, {"body", c.reply}}}));
    auto r = ask();
    ASSERT_TRUE(r.has_value()) << r.error().to_api_error().detail;
    const auto sent = bodies();
    ASSERT_FALSE(sent.empty());
    std::vector<std::string> texts;
    strings_of(sent[0], texts);
    const auto system = std::ranges::find_if(texts, [](const std::string& t) {
      return t.starts_with("You organize a user's disk") || t.starts_with("You plan disk clean-up");
    });
    ASSERT_NE(system, texts.end());
    for (const char* windows : {"C:", "D:", "\\", "Windows"}) {
      EXPECT_EQ(system->find(windows), std::string::npos) << windows;
    }
    if (c.example) {
      EXPECT_NE(system->find("/home/{USER}/"), std::string::npos);
      EXPECT_NE(system->find("/media/{USER}/"), std::string::npos);
    }
    // The input beside it names the scan and the volumes as this computer has them.
    std::string all;
    for (const auto& t : texts) all += t + '\n';
    EXPECT_NE(all.find("/home/{USER}/Games/Old"), std::string::npos);
    EXPECT_NE(all.find("/media/{USER}/usb"), std::string::npos);
    EXPECT_EQ(all.find("C:\\"), std::string::npos);
    EXPECT_EQ(all.find("D:\\"), std::string::npos);
  }
}

}  // namespace
}  // namespace zelto_desktop_lib::ai_test
