// The tool conversation of each dialect against golden JSON: the first request with the
// tools offered, the reading of a reply with calls, and the next request after the results
// were appended, in its last-round form. ZELTO_UPDATE_GOLDEN=1 rewrites the files.
#include "zelto_ai/conversation.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using nlohmann::json;
using zelto_ai::ProviderConfig;
using zelto_ai::ProviderKind;
namespace tools = zelto_ai::tools;

// Falls back to the working directory, so without ZELTO_SOURCE_DIR the tests must run from the
// source root.
std::string golden_path(const std::string& name) {
  const char* src = std::getenv("ZELTO_SOURCE_DIR");
  return std::string(src != nullptr ? src : ".") + "/ai/tests/golden/" + name;
}

void expect_golden(const std::string& name, const json& actual) {
  const std::string path = golden_path(name);
  // Only a value starting with "1" turns rewriting on. It skips the comparison, so such a run
  // proves nothing about the golden rounds until the changed files have been read.
  if (const char* up = std::getenv("ZELTO_UPDATE_GOLDEN"); up != nullptr && *up == '1') {
    std::ofstream(path) << actual.dump(2) << "\n";
    return;
  }
  std::ifstream in(path);
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_TRUE(in) << "missing " << path;
  std::stringstream text;
  text << in.rdbuf();
  // Both sides are compared as parsed JSON, so indentation and key order in the file do not
  // matter.
  EXPECT_EQ(json::parse(text.str()), actual) << name << ":\n" << actual.dump(2);
}

// Each kind gets the same base address, so the URLs in the golden files do not depend on its
// default. The model is filled in only where the default is empty.
ProviderConfig config_of(ProviderKind kind) {
  ProviderConfig c = ProviderConfig::default_for(kind);
  c.base_url = "http://127.0.0.1:9";
  if (c.model.empty()) c.model = "test-model";
  return c;
}

json request_json(const zelto_ai::wire::Request& r) {
  json headers = json::array();
  // Name and value go in as a two-element array, not as an object key, so the golden files also
  // fix the header order and would show a repeated name.
  for (const auto& h : r.headers) headers.push_back({h.name, h.value});
  return {{"url", r.url}, {"headers", headers}, {"body", r.body}};
}

// Each call becomes [id, name, arguments] as parsed, including ids that were filled in by
// position.
json calls_json(const tools::Turn& t) {
  json out = json::array();
  for (const auto& c : t.calls) out.push_back({c.id, c.name, c.arguments});
  return out;
}

struct Dialect {
  ProviderKind kind;
  const char* golden;
  json reply;  // a round with a text beside two calls
};

// The replies differ in their gaps. Anthropic's second call has no input; the OpenAI-style calls
// have a missing and an empty id, padded and empty argument text; Kimi's arguments are not JSON
// and stand beside reasoning text; Gemini's first call has no id. The golden files record how each
// is read and sent back.
std::vector<Dialect> dialects() {
  return {
      {ProviderKind::Anthropic,
       "tools_anthropic.json",
       {{"stop_reason", "tool_use"},
        {"content", json::array({{{"type", "text"}, {"text", "Let me look."}},
                                 {{"type", "tool_use"},
                                  {"id", "toolu_1"},
                                  {"name", "find_dirs"},
                                  {"input", {{"category", "game"}}}},
                                 {{"type", "tool_use"}, {"id", "toolu_2"}, {"name", "drives"}}})}}},
      {ProviderKind::OpenAiCompatible,
       "tools_openai.json",
       {{"choices",
         json::array(
             {{{"message",
                {{"role", "assistant"},
                 {"content", nullptr},
                 {"tool_calls",
                  json::array({{{"function",
                                 {{"name", "folder_info"},
                                  {"arguments", " {\"path\":\"/home/{USER}\"} "}}}},
                               {{"id", ""},
                                {"function", {{"name", "drives"}, {"arguments", ""}}}}})}}}}})}}},
      {ProviderKind::Kimi,
       "tools_kimi.json",
       {{"choices",
         json::array({{{"message",
                        {{"role", "assistant"},
                         {"content", ""},
                         {"reasoning_content", "thinking"},
                         {"tool_calls", json::array({{{"id", "fn:0"},
                                                      {"type", "function"},
                                                      {"function",
                                                       {{"name", "list_children"},
                                                        {"arguments", "not json"}}}}})}}}}})}}},
      {ProviderKind::Gemini,
       "tools_gemini.json",
       {{"candidates",
         json::array({{{"content",
                        {{"role", "model"},
                         {"parts", json::array({{{"text", "Checking."}},
                                                {{"functionCall",
                                                  {{"name", "drives"}, {"args", json::object()}}}},
                                                {{"functionCall",
                                                  {{"id", "g2"},
                                                   {"name", "find_dirs"},
                                                   {"args", {{"limit", 3}}}}}}})}}}}})}}},
  };
}

// Plays one round per dialect: build, read the reply, append results, build again. The golden file
// holds both requests and the calls between them. A failed ASSERT here ends the whole test, so
// later dialects are then not run.
TEST(Conversation, GoldenRoundsPerDialect) {
  for (const auto& d : dialects()) {
    SCOPED_TRACE(d.golden);
    const auto config = config_of(d.kind);
    const auto specs = tools::specs();
    json conversation = tools::first_messages(d.kind, "INPUT");
    auto first = tools::build_tool_request(config, "key-1", "SYSTEM", conversation, specs, false);
    ASSERT_TRUE(first.has_value());
    auto turn = tools::parse_tool_turn(d.kind, d.reply);
    ASSERT_TRUE(turn.has_value());
    ASSERT_FALSE(turn->calls.empty());
    EXPECT_TRUE(turn->text.empty());  // text beside calls is not returned

    // The first result succeeds, the second is an error (or a non-object for Gemini's
    // single-call check below).
    std::vector<tools::ToolResult> results;
    // One result per call, in call order. Kimi's reply has a single call, so its round holds no
    // error result.
    for (std::size_t i = 0; i < turn->calls.size(); ++i) {
      results.push_back({turn->calls[i], i == 0
                                             ? json{{"volumes", json::array()}}
                                             : tools::error("path is outside the scanned folder")});
    }
    // The raw reply goes in along with the results, because the model's own turn has to stand in
    // the conversation before the answers to its calls.
    tools::append_results(d.kind, conversation, d.reply, results,
                          std::string("Tool budget used up. Reply now with the plan JSON, using "
                                      "what you already have."));
    auto last = tools::build_tool_request(config, "key-1", "SYSTEM", conversation, specs, true);
    ASSERT_TRUE(last.has_value());
    expect_golden(d.golden, {{"first_request", request_json(*first)},
                             {"calls", calls_json(*turn)},
                             {"last_request", request_json(*last)}});
  }
}

// For these kinds building and reading report no_tools, and append_results must leave the
// conversation alone even when a note is given.
TEST(Conversation, NoToolsForOllamaAndQiv) {
  for (auto kind : {ProviderKind::Ollama, ProviderKind::Qiv}) {
    const auto config = config_of(kind);
    json conversation = tools::first_messages(kind, "INPUT");
    auto r = tools::build_tool_request(config, "k", "S", conversation, tools::specs(), false);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), zelto_ai::AiError::no_tools());
    EXPECT_EQ(tools::parse_tool_turn(kind, json::object()).error(), zelto_ai::AiError::no_tools());
    const json before = conversation;
    tools::append_results(kind, conversation, json::object(), {}, std::string("note"));
    EXPECT_EQ(conversation, before);
  }
  // Qiv starts with an empty conversation and Ollama with one user message, so the loop above
  // checks both an empty and a filled one.
  EXPECT_EQ(tools::first_messages(ProviderKind::Qiv, "x"), json::array());
  EXPECT_EQ(tools::first_messages(ProviderKind::Ollama, "x"),
            json::parse(R"([{"content":"x","role":"user"}])"));
}

TEST(Conversation, TextTurnsAndPlainReaderErrors) {
  // Without calls the reply is read as text; the plain reader's errors pass through.
  auto anthropic = tools::parse_tool_turn(
      ProviderKind::Anthropic,
      json::parse(
          R"({"content":[{"type":"text","text":"{\"ops\":[]}"}],"stop_reason":"end_turn"})"));
  ASSERT_TRUE(anthropic.has_value());
  EXPECT_TRUE(anthropic->calls.empty());
  EXPECT_EQ(anthropic->text, "{\"ops\":[]}");

  // The refusal is recognised although content is empty, and its category travels into the error.
  auto refused = tools::parse_tool_turn(
      ProviderKind::Anthropic,
      json::parse(R"({"content":[],"stop_reason":"refusal","stop_details":{"category":"cyber"}})"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), zelto_ai::AiError::refused("cyber"));

  // A tool_calls key with an empty list counts as no calls, so content is read as the answer.
  auto empty_calls = tools::parse_tool_turn(
      ProviderKind::OpenAiCompatible,
      json::parse(R"({"choices":[{"message":{"content":"done","tool_calls":[]}}]})"));
  ASSERT_TRUE(empty_calls.has_value());
  EXPECT_EQ(empty_calls->text, "done");

  // A string where a list belongs has to come back as an error value, not as an exception.
  auto odd = tools::parse_tool_turn(ProviderKind::Gemini, json::parse(R"({"candidates":"x"})"));
  ASSERT_FALSE(odd.has_value());
  EXPECT_EQ(odd.error(), zelto_ai::AiError::bad_format());
}

TEST(Conversation, CallIdsAndArguments) {
  // Ids by position for OpenAI-style calls without their own, whatever the others carry.
  auto turn = tools::parse_tool_turn(ProviderKind::Deepseek,
                                     json::parse(R"({"choices":[{"message":{"tool_calls":[
        {"function":{"name":"a"}},{"id":"x","function":{"name":"b","arguments":{"k":1}}},
        {"id":7,"function":{"name":"c","arguments":null}}]}}]})"));
  ASSERT_TRUE(turn.has_value());
  ASSERT_EQ(turn->calls.size(), 3U);
  // The number is the position among all calls, not a count of missing ids: the third call becomes
  // call_2 although only one before it lacked an id. Its own 7 is not a string and is not used.
  // Missing and null arguments both become an empty object.
  EXPECT_EQ(turn->calls[0], (tools::ToolCall{"call_0", "a", json::object()}));
  EXPECT_EQ(turn->calls[1], (tools::ToolCall{"x", "b", {{"k", 1}}}));
  EXPECT_EQ(turn->calls[2], (tools::ToolCall{"call_2", "c", json::object()}));

  struct Case {
    json raw;
    json normalised;
  };
  // Null and blank text mean no arguments and give {}. Other text is parsed: "3" gives the number
  // 3, and broken text such as "[1," gives null. Values that are neither text nor null pass
  // through unchanged, even when they are not objects.
  const std::vector<Case> cases = {
      {nullptr, json::object()},
      {"   ", json::object()},
      {" {\"path\":\"/a\"} ", {{"path", "/a"}}},
      {"[1,", nullptr},
      {"3", 3},
      {true, true},
      {json::array({1}), json::array({1})},
  };
  for (const auto& c : cases) EXPECT_EQ(tools::call_arguments(&c.raw), c.normalised) << c.raw;
  EXPECT_EQ(tools::call_arguments(nullptr), json::object());
}

TEST(Conversation, ResultsOfNonObjectsAndNoteless) {
  // Gemini wraps a result that is not an object; Anthropic marks only error shapes; no note
  // adds no block.
  json conv = json::array();
  const tools::ToolCall call{"", "drives", json::object()};
  // The call has an empty id, and the expected functionResponse carries no id key.
  tools::append_results(ProviderKind::Gemini, conv, json::object(), {{call, json::array({1})}},
                        std::nullopt);
  EXPECT_EQ(conv, json::parse(R"([{"parts":[],"role":"model"},
    {"parts":[{"functionResponse":{"name":"drives","response":{"result":[1]}}}],"role":"user"}])"));

  conv = json::array();
  // The key is "errors", not "error", so no error mark is expected. The result is sent as
  // serialised text, and the content missing from the reply becomes null.
  tools::append_results(ProviderKind::Anthropic, conv, json::object(),
                        {{{"t1", "drives", {}}, json{{"errors", 1}}}}, std::nullopt);
  EXPECT_EQ(conv, json::parse(R"([{"content":null,"role":"assistant"},
    {"content":[{"content":"{\"errors\":1}","tool_use_id":"t1","type":"tool_result"}],"role":"user"}])"));
}

TEST(Conversation, ToolsRejected) {
  struct Case {
    std::uint16_t status;
    const char* text;
    bool rejected;
  };
  // A rejection here takes both a status of 400 or 422 and a mention of tools or functions in
  // upper or lower case. "invalid model" fails on the text; the 500, 404 and 401 rows mention
  // tools and fail on the status.
  const std::vector<Case> cases = {
      {400, "Tools are not supported", true},
      {422, "this model does not support FUNCTION calling", true},
      {400, "invalid model", false},
      {500, "Tools are not supported", false},
      {404, "tool not found", false},
      {401, "tool", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tools::tools_rejected(c.status, c.text), c.rejected) << c.text;
}

}  // namespace
