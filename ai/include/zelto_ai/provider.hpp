// The saved connection to an AI provider (ai.json, and the `config` of ai_test). Keys are
// never part of it; they live in the keychain.
#pragma once

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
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

// The request and reply format of a provider.
enum class Dialect : std::uint8_t { Anthropic, OpenAiChat, OllamaChat, Gemini, Judge };

// The built-in facts of one kind.
struct ProviderSpec {
  std::string_view base_url;       // the default address
  std::string_view path;           // appended to the address; Gemini's holds "{model}"
  std::string_view default_model;  // may be empty
  std::span<const std::string_view> models;
  std::uint32_t folders = 0;      // folders per purpose sent to the model
  std::uint32_t folders_big = 0;  // the same with the larger input
  // 0 dialect, 1 needs a key, 2 compact prompt, 3 big_payload default, 4 table input,
  // 5 JSON output, 6 thinking option, 7 tool use.
  std::array<std::uint8_t, 8> flags{};
  std::string_view key_account;  // the keychain entry of its key

  Dialect dialect() const { return static_cast<Dialect>(flags[0]); }
  bool key_needed() const { return flags[1] != 0; }
  bool compact_prompt() const { return flags[2] != 0; }
  bool big_payload_default() const { return flags[3] != 0; }
  bool table_input() const { return flags[4] != 0; }
  bool json_output() const { return flags[5] != 0; }
  bool thinking() const { return flags[6] != 0; }
  bool tools() const { return flags[7] != 0; }
};

const ProviderSpec& spec(ProviderKind k);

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

  // What the settings show for a kind not saved yet: its address, model and big_payload
  // default, no threshold.
  static ProviderConfig default_for(ProviderKind k);
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, ProviderKind& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, ProviderConfig& out);

void to_json(zelto_base::record::Json& j, const ProviderKind& k);
void to_json(zelto_base::record::Json& j, const ProviderConfig& c);

}  // namespace zelto_ai
