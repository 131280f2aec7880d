// The planner's tool-calling conversation in each provider's own format: the opening
// messages, a request that offers the tools, the reading of a reply as a final text or as
// tool calls, and the appending of the calls' results. Nothing here sends anything.
#pragma once

#include "zelto_ai/error.hpp"
#include "zelto_ai/provider.hpp"
#include "zelto_ai/tools.hpp"
#include "zelto_ai/wire.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_ai::tools {

// One call the model asked for; the name is not checked here.
struct ToolCall {
  std::string id;  // may be empty (Anthropic, Gemini); OpenAI-style ids are never empty
  std::string name;
  nlohmann::json arguments;  // normalised by call_arguments

  bool operator==(const ToolCall&) const = default;
};

// A reply: tool calls in reply order, or (no calls) the final text.
struct Turn {
  std::vector<ToolCall> calls;
  std::string text;
};

struct ToolResult {
  ToolCall call;
  nlohmann::json result;  // the tool's answer, or the error shape
};

// The opening conversation: the input as the one user message (empty for the judging
// model, which takes no tools).
nlohmann::json first_messages(ProviderKind kind, std::string_view input);

// The plain request rebuilt around the conversation with the tools offered; `last_round`
// forbids further calls but still lists the tools. NoTools for kinds without tool use;
// the plain builder's errors pass through unchanged.
std::expected<wire::Request, AiError> build_tool_request(
    const ProviderConfig& config, const std::optional<std::string>& key, std::string_view system,
    const nlohmann::json& conversation, const std::vector<Spec>& specs, bool last_round);

// A 2xx reply read as calls, or as text through wire::parse_text (whose errors pass
// through). NoTools for kinds without tool use.
std::expected<Turn, AiError> parse_tool_turn(ProviderKind kind, const nlohmann::json& reply);

// Appends the model's turn and the results (and the note, when given) to the conversation.
void append_results(ProviderKind kind, nlohmann::json& conversation, const nlohmann::json& reply,
                    const std::vector<ToolResult>& results, const std::optional<std::string>& note);

// A failed first round that means the provider or model takes no tools: 400 or 422 with
// the provider's message naming "tool" or "function".
bool tools_rejected(std::uint16_t status, std::string_view message);

// A Gemini tool request refused because it asks for a JSON reply too (the service may not
// take `responseMimeType` together with tools): 400 naming the mime type, for a request
// that carries one.
bool json_mode_refused(ProviderKind kind, const wire::Request& request, std::uint16_t status,
                       std::string_view message);
// The request without `generationConfig.responseMimeType` (an empty generationConfig goes).
void drop_json_mode(wire::Request& request);

// A call's arguments: missing, null or blank text as {}, other text as the JSON it holds
// (null when it holds none), anything else as it is.
nlohmann::json call_arguments(const nlohmann::json* raw);

}  // namespace zelto_ai::tools
