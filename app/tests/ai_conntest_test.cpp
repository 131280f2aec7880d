// The connection test's pieces and the provider failure texts, without a network.
#include "zelto_desktop_lib/ai/conntest.hpp"
#include "zelto_desktop_lib/ai/http.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto_desktop_lib::ai {
namespace {

using nlohmann::json;
using zelto_ai::ProviderConfig;
using zelto_ai::ProviderKind;
using zelto_ai::wire::Request;
using namespace conntest;

Request with_headers(std::vector<zelto_ai::wire::Header> headers) {
  Request r;
  r.headers = std::move(headers);
  return r;
}

TEST(ConnTest, SecretsAndScrub) {
  const auto s = secrets(with_headers({{"content-type", "application/json"},
                                       {"Authorization", "Bearer Bearer sk-live-1234"},
                                       {"X-Api-Key", "ak-5678"},
                                       {"x-goog-api-key", ""},
                                       {"authorization", "Bearer "},
                                       {"other", "xyz-secret"}}));
  EXPECT_EQ(s, (std::vector<std::string>{"sk-live-1234", "ak-5678"}));

  struct Case {
    std::string text;
    std::vector<std::string> secrets;
    std::string scrubbed;
  };
  const std::vector<Case> cases = {
      {"Incorrect API key provided: sk-live-1234.",
       {"sk-live-1234"},
       "Incorrect API key provided: ***"},
      {"key=xsk-live-1234y here", {"sk-live-1234"}, "*** here"},
      {"short abc stays abc", {"abc"}, "short abc stays abc"},
      {"echo sk-li****1234 and sk-li•••1234", {}, "echo *** and ***"},
      {"two  spaces  kept", {"spaces"}, "two  ***  kept"},
      {"", {"sk-live-1234"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(scrub(c.text, c.secrets), c.scrubbed) << c.text;
}

TEST(ConnTest, ProviderMessages) {
  struct Case {
    const char* json_text;
    std::string text;
    std::string message;
  };
  const std::string page = "  <html>" + std::string(300, 'x') + "</html>";
  const std::vector<Case> cases = {
      {R"({"error":{"message":"bad key"},"message":"other"})", "", "bad key"},
      {R"({"error":"plain","detail":"d"})", "", "plain"},
      {R"({"error":{"code":1},"detail":"d"})", "", "d"},
      {R"({"message":"m"})", "", "m"},
      {R"({"detail":[{"loc":["body"],"msg":"field required"}]})", "",
       R"([{"loc":["body"],"msg":"field required"}])"},
      {R"({"detail":null})", " raw ", "raw"},
      {"null", page, page.substr(2, 200)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_message(json::parse(c.json_text), c.text), c.message) << c.json_text;
  }
  // Cut by characters, not bytes.
  std::string korean;
  for (int i = 0; i < 250; ++i) korean += "가";
  std::string first;
  for (int i = 0; i < 200; ++i) first += "가";
  EXPECT_EQ(error_message(nullptr, korean), first);
}

TEST(ConnTest, HttpErrors) {
  const Request req = with_headers({{"x-api-key", "sk-ant-secret"}});
  struct Case {
    std::uint16_t status;
    std::string body;
    std::string text;
  };
  const std::string html = "<html><body>" + std::string(300, 'b') + "</body></html>";
  const std::vector<Case> cases = {
      {401, R"({"error":{"message":"invalid x-api-key sk-ant-secret"}})",
       "HTTP 401: invalid x-api-key *** (API key?)"},
      {403, R"({"error":"forbidden"})", "HTTP 403: forbidden (API key?)"},
      {503, html, "HTTP 503: " + html.substr(0, 200) + " (busy, try again)"},
      {429, R"({"message":"slow down"})", "HTTP 429: slow down (busy, try again)"},
      {529, R"({"error":{"message":"overloaded"}})", "HTTP 529: overloaded (busy, try again)"},
      {422, R"({"detail":[1,2]})", "HTTP 422: [1,2]"},
      {500, "", "HTTP 500: "},
  };
  for (const auto& c : cases) {
    HttpReply reply{c.body, json::parse(c.body, nullptr, false), c.status};
    if (reply.json.is_discarded()) reply.json = nullptr;
    EXPECT_EQ(http_error(req, reply), c.text) << c.status;
  }
}

TEST(ConnTest, Classes) {
  struct Case {
    std::uint16_t status;
    const char* message;
    FailureClass what;
  };
  const std::vector<Case> cases = {
      {401, "", FailureClass::unauthorized},
      {402, "", FailureClass::unauthorized},
      {403, "", FailureClass::unauthorized},
      {400, "unknown model gpt-9", FailureClass::model},
      {400, "Model needs an API Key", FailureClass::unauthorized},
      {422, "PERMISSION denied for model", FailureClass::unauthorized},
      {400, "bad request", FailureClass::format},
      {404, "", FailureClass::model},
      {408, "", FailureClass::network},
      {429, "", FailureClass::rate},
      {409, "", FailureClass::format},
      {428, "", FailureClass::format},
      {500, "", FailureClass::server},
      {529, "", FailureClass::server},
      {302, "", FailureClass::format},
      {600, "", FailureClass::format},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify(c.status, c.message), c.what) << c.status << " " << c.message;
  }
  EXPECT_EQ(code_of(FailureClass::unauthorized), "ai-test-unauthorized");
  EXPECT_EQ(code_of(FailureClass::format), "ai-test-format");
}

TEST(ConnTest, ReadingReplies) {
  auto cfg = [](ProviderKind kind, const char* model) {
    ProviderConfig c = ProviderConfig::default_for(kind);
    c.model = model;
    return c;
  };
  struct Case {
    const char* name;
    ProviderConfig config;
    std::uint16_t status;
    const char* reply;
    std::string result;  // "model:X", "model:null", or "code|detail"
  };
  const std::vector<Case> cases = {
      {"anthropic ok", cfg(ProviderKind::Anthropic, "m"), 200,
       R"({"content":[],"model":"claude-x"})", "model:claude-x"},
      {"anthropic without content", cfg(ProviderKind::Anthropic, "m"), 200, R"({"model":"x"})",
       "ai-test-format|"},
      {"openai without choices", cfg(ProviderKind::OpenAiCompatible, "m"), 200, R"({"id":1})",
       "ai-test-format|"},
      {"openai model not text", cfg(ProviderKind::Kimi, "m"), 200, R"({"choices":[],"model":5})",
       "model:null"},
      {"gemini feedback only", cfg(ProviderKind::Gemini, "m"), 200,
       R"({"promptFeedback":{},"modelVersion":"g-1"})", "model:g-1"},
      {"judge", cfg(ProviderKind::Qiv, "m"), 200, R"({"answers":{},"model":"qiv-9"})",
       "model:qiv-9"},
      {"judge without answers", cfg(ProviderKind::Qiv, "m"), 200, R"({"answers":[]})",
       "ai-test-format|"},
      {"ollama latest in any case", cfg(ProviderKind::Ollama, " Llama3 "), 200,
       R"({"models":[{"name":"other:1"},{"model":"llama3:LATEST"}]})", "model:llama3:LATEST"},
      {"ollama with a tag, two others listed", cfg(ProviderKind::Ollama, "llama3:8b"), 200,
       R"({"models":[{"name":"a:1"},"skip",{"model":"b:2"}]})", "ai-test-model|a:1, b:2"},
      {"ollama tag does not take :latest", cfg(ProviderKind::Ollama, "llama3:8b"), 200,
       R"({"models":[{"name":"llama3:8b:latest"}]})", "ai-test-model|llama3:8b:latest"},
      {"ollama lists eight", cfg(ProviderKind::Ollama, "zz"), 200,
       R"({"models":[{"name":"n1"},{"name":"n2"},{"name":"n3"},{"name":"n4"},{"name":"n5"},{"name":"n6"},{"name":"n7"},{"name":"n8"}]})",
       "ai-test-model|n1, n2, n3, n4, n5, n6"},
      {"ollama lists none", cfg(ProviderKind::Ollama, "zz"), 200, R"({"models":[]})",
       "ai-test-model|"},
      {"ollama not its format", cfg(ProviderKind::Ollama, "zz"), 200, R"({"data":[]})",
       "ai-test-format|"},
      {"404 from ollama", cfg(ProviderKind::Ollama, "zz"), 404, "null", "ai-test-format|HTTP 404"},
      {"404 from openai", cfg(ProviderKind::OpenAiCompatible, "m"), 404,
       R"({"error":{"message":"no such model"}})", "ai-test-model|HTTP 404: no such model"},
      {"302", cfg(ProviderKind::Anthropic, "m"), 302, "null", "ai-test-format|HTTP 302"},
      {"408", cfg(ProviderKind::Anthropic, "m"), 408, "null", "ai-test-network|HTTP 408"},
      {"429", cfg(ProviderKind::Anthropic, "m"), 429, "null", "ai-test-rate|HTTP 429"},
      {"529", cfg(ProviderKind::Anthropic, "m"), 529, "null", "ai-test-server|HTTP 529"},
  };
  for (const auto& c : cases) {
    auto r = read_test(c.config, c.status, json::parse(c.reply));
    std::string got;
    if (r) {
      got = "model:" + (r->has_value() ? **r : std::string("null"));
    } else {
      got = std::string(code_of(r.error().what)) + "|" + r.error().detail.value_or("");
    }
    EXPECT_EQ(got, c.result) << c.name;
  }
}

TEST(ConnTest, ClipDetail) {
  EXPECT_EQ(clip_detail("  short \n"), "short");
  const std::string t200(200, 'a');
  EXPECT_EQ(clip_detail(t200), t200);
  EXPECT_EQ(clip_detail(std::string(250, 'a')), std::string(199, 'a') + "…");
  std::string k250;
  for (int i = 0; i < 250; ++i) k250 += "가";
  std::string k199;
  for (int i = 0; i < 199; ++i) k199 += "가";
  EXPECT_EQ(clip_detail(k250), k199 + "…");
}

TEST(ConnTest, NotConnectedSendsNothing) {
  struct Case {
    ProviderKind kind;
    const char* model;
    std::optional<std::string> key;
  };
  for (const Case& c : {Case{ProviderKind::Ollama, "  ", std::nullopt},
                        Case{ProviderKind::Anthropic, "m", std::nullopt},
                        Case{ProviderKind::Anthropic, "m", std::string("")},
                        Case{ProviderKind::Qiv, "qiv-latest", std::nullopt},
                        Case{ProviderKind::Gemini, "m", std::string("k\r\nx")}}) {
    ProviderConfig cfg = ProviderConfig::default_for(c.kind);
    cfg.model = c.model;
    cfg.base_url = "http://192.0.2.1:9";  // nothing answers there: it must not be tried
    const TestReport r = test(cfg, c.key);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.ms, 0u);
    EXPECT_EQ(r.code, "ai-not-connected") << zelto_ai::kind_name(c.kind);
    EXPECT_EQ(r.detail, std::nullopt);
  }
}

TEST(ConnTest, AKeyForAnotherComputerOverPlainHttpIsRefusedWithItsReason) {
  ProviderConfig cfg = ProviderConfig::default_for(ProviderKind::OpenAiCompatible);
  cfg.model = "m";
  cfg.base_url = "http://192.0.2.1:9";  // nothing answers there: it must not be tried
  const TestReport r = test(cfg, std::string("sk-secret-key"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.ms, 0u);
  EXPECT_EQ(r.code, "ai-test-insecure");
  EXPECT_EQ(r.detail, std::nullopt);
}

}  // namespace
}  // namespace zelto_desktop_lib::ai
