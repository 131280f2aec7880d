// The saved connection to an AI provider (ai.json, and the `config` of ai_test). Keys are
// never part of it; they live in the keychain.
#pragma once

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_ai {

enum class ProviderKind : std::uint8_t {
  Anthropic,
  OpenAiCompatible,
  Ollama,
  Deepseek,
  DeepseekCompatible,
  Kimi,
  Gemini,
  Qiv,
};

inline constexpr std::array<zelto_base::record::Variant<ProviderKind>, 8> kProviderKinds{{
    {ProviderKind::Anthropic, "anthropic"},
    {ProviderKind::OpenAiCompatible, "open_ai_compatible"},
    {ProviderKind::Ollama, "ollama"},
    {ProviderKind::Deepseek, "deepseek"},
    {ProviderKind::DeepseekCompatible, "deepseek_compatible"},
    {ProviderKind::Kimi, "kimi"},
    {ProviderKind::Gemini, "gemini"},
    {ProviderKind::Qiv, "qiv"},
}};

std::string_view kind_name(ProviderKind k);
// The kind cannot be used without a key.
bool needs_key(ProviderKind k);
// The interface offers a key field: every kind but the local "ollama".
bool takes_key(ProviderKind k);
// The judging model.
bool is_judge(ProviderKind k);

struct ProviderConfig {
  ProviderKind kind = ProviderKind::Anthropic;
  std::string base_url;
  std::string model;
  bool big_payload = false;
  std::optional<float> threshold;  // none means 0.5
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, ProviderKind& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, ProviderConfig& out);

void to_json(zelto_base::record::Json& j, const ProviderKind& k);
void to_json(zelto_base::record::Json& j, const ProviderConfig& c);

}  // namespace zelto_ai
