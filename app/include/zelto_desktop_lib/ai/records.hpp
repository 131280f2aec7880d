// What the interface is shown of the AI connection and of the assistant's answers. None of
// these records ever holds a key; they say only whether one is stored.
#pragma once

#include "zelto_desktop_lib/plans/records.hpp"

#include <zelto_ai/provider.hpp>
#include <zelto_ai/refusal.hpp>
#include <zelto_base/record.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace zelto_desktop_lib::ai {

struct ConfigView {
  zelto_ai::ProviderKind kind = zelto_ai::ProviderKind::Anthropic;
  std::string base_url;
  std::string model;
  std::vector<std::string> models;  // suggested model names for the kind
  bool has_key = false;
  bool needs_key = false;
  bool takes_key = false;
  bool big_payload = false;
  bool judge = false;
  float threshold = 0.5F;
};

struct TestReport {
  bool ok = false;
  std::uint64_t ms = 0;  // 0 when no request was made
  std::optional<std::string> model;
  std::optional<std::string> code;    // message id of the failure; none when ok
  std::optional<std::string> detail;  // with every configured secret masked
};

struct Answer {
  std::string text;
  std::optional<plans::PlanView> preview;
  std::vector<float> confidences;  // per operation index of `preview`; may be shorter
  std::optional<std::string> preset;
  std::vector<std::string> tools_used;  // one entry per call, in call order
  std::optional<zelto_ai::refusal::Refusal> refusal;
};

void to_json(zelto_base::record::Json& j, const ConfigView& v);
void to_json(zelto_base::record::Json& j, const TestReport& r);
// Fails as the preview's plan fails to be written.
std::expected<zelto_base::record::Json, std::string> write_json(const Answer& a);

}  // namespace zelto_desktop_lib::ai
