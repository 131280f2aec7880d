/*
 * Checks how a provider configuration is read from JSON and written back, what the helper
 * functions say about each provider kind, and how a refusal is written as JSON. The first two
 * tests share one path: the text is decoded, and either the re-encoded result or the decoder's
 * error is compared with the expected string. The other two work on values built directly, without
 * decoding. No state passes between the tests.
 */
#include "zelto_ai/provider.hpp"
#include "zelto_ai/refusal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelto_ai::ProviderConfig;
using zelto_ai::ProviderKind;
using zelto_base::record::compact;
using zelto_base::record::Json;

// Success and failure both come back as one string, so accepted and refused inputs can use the
// same table and the same comparison. A config that wrongly decodes shows its JSON where an error
// was expected.
std::string reencode(const std::string& text) {
  auto r = zelto_base::record::decode<ProviderConfig>(text);
  if (!r) return r.error();
  return compact(Json(*r));
}

struct Case {
  std::string in;
  std::string out;
};

// Output has a fixed field order whatever the input order, and writes the defaults out: no
// big_payload becomes false, no threshold becomes null. The number forms matter too: 0.7 must come
// back as 0.7 without widened float digits, and the integer 1 as 1.0.
TEST(ProviderConfig, RoundTripAndDefaults) {
  const std::vector<Case> cases = {
      {R"({"kind":"qiv","base_url":"https://q","model":"qiv-latest","big_payload":true,"threshold":0.7})",
       R"({"kind":"qiv","base_url":"https://q","model":"qiv-latest","big_payload":true,"threshold":0.7})"},
      {R"({"model":"m","base_url":"http://127.0.0.1:11434","kind":"ollama"})",
       R"({"kind":"ollama","base_url":"http://127.0.0.1:11434","model":"m","big_payload":false,"threshold":null})"},
      {R"({"kind":"gemini","base_url":"u","model":"m","threshold":null})",
       R"({"kind":"gemini","base_url":"u","model":"m","big_payload":false,"threshold":null})"},
      {R"({"kind":"kimi","base_url":"u","model":"m","threshold":1})",
       R"({"kind":"kimi","base_url":"u","model":"m","big_payload":false,"threshold":1.0})"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode(c.in), c.out) << c.in;
}

// Messages are compared in full, column included. A missing field is reported at the closing
// brace, such as column 28 of a 28-character object, while a bad value is reported at its own last
// character: "OpenAI" fills columns 9 to 16. Variant names are matched by exact case.
TEST(ProviderConfig, Refusals) {
  const std::vector<Case> cases = {
      {R"({"base_url":"u","model":"m"})", "missing field `kind` at line 1 column 28"},
      {R"({"kind":"anthropic","model":"m"})", "missing field `base_url` at line 1 column 32"},
      {R"({"kind":"anthropic","base_url":"u"})", "missing field `model` at line 1 column 35"},
      {R"({"kind":"OpenAI","base_url":"u","model":"m"})",
       "unknown variant `OpenAI`, expected one of `anthropic`, `open_ai_compatible`, `ollama`, "
       "`deepseek`, "
       "`deepseek_compatible`, `kimi`, `gemini`, `qiv` at line 1 column 16"},
      {R"({"kind":"Anthropic","base_url":"u","model":"m"})",
       "unknown variant `Anthropic`, expected one of `anthropic`, `open_ai_compatible`, `ollama`, "
       "`deepseek`, `deepseek_compatible`, `kimi`, `gemini`, `qiv` at line 1 column 19"},
      {R"({"kind":"qiv","base_url":"u","model":"m","threshold":"0.5"})",
       "invalid type: string \"0.5\", expected f32 at line 1 column 58"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode(c.in), c.out) << c.in;
}

TEST(ProviderConfig, KindFacts) {
  struct Row {
    ProviderKind kind;
    // Needing a key and taking one differ: DeepseekCompatible works without a key but accepts one,
    // and Ollama does neither. No row needs a key without taking it.
    bool needs, takes, judge;
  };
  const std::vector<Row> rows = {
      {ProviderKind::Anthropic, true, true, false},
      {ProviderKind::OpenAiCompatible, true, true, false},
      {ProviderKind::Ollama, false, false, false},
      {ProviderKind::Deepseek, true, true, false},
      {ProviderKind::DeepseekCompatible, false, true, false},
      {ProviderKind::Kimi, true, true, false},
      {ProviderKind::Gemini, true, true, false},
      {ProviderKind::Qiv, true, true, true},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(zelto_ai::needs_key(r.kind), r.needs) << zelto_ai::kind_name(r.kind);
    EXPECT_EQ(zelto_ai::takes_key(r.kind), r.takes) << zelto_ai::kind_name(r.kind);
    EXPECT_EQ(zelto_ai::is_judge(r.kind), r.judge) << zelto_ai::kind_name(r.kind);
  }
}

TEST(Refusal, ReasonsOnceInEnumerationOrder) {
  using zelto_ai::refusal::Reason;
  zelto_ai::refusal::Refusal r;
  // Unsupported goes in first and twice, yet the output lists it once and last, so order comes
  // from the enumeration, not from insertion.
  for (Reason reason :
       {Reason::Unsupported, Reason::Delete, Reason::Unsupported, Reason::NotFound}) {
    r.reasons.insert(reason);
  }
  r.windows_made = true;
  EXPECT_EQ(compact(Json(r)),
            R"({"reasons":["delete","not_found","unsupported"],"windows_made":true})");
}

}  // namespace
