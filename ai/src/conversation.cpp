/*
 * Carries a tool-calling exchange with a model in the Anthropic, OpenAI chat and Gemini dialects.
 * The conversation is a JSON array in the dialect's own message shape: first_messages starts it,
 * build_tool_request puts it into a request, parse_tool_turn reads the calls or the final text out
 * of the reply, and append_results adds that same reply and the tool results for the next round.
 * Call ids tie results to calls, so parsing and appending must derive them alike. The Ollama and
 * Judge dialects have no tool path: building and parsing return no_tools, and appending leaves the
 * conversation as it is.
 */
#include "zelto_ai/conversation.hpp"

#include <zelto_base/text.hpp>

namespace zelto_ai::tools {

namespace {

using nlohmann::json;

// The pointer leads into `j`, so it holds only while `j` lives unchanged. A non-object or a
// missing key gives null, while a member that holds JSON null gives a valid pointer; callers that
// care test both.
const json* member(const json& j, std::string_view key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

std::string text_or_empty(const json* j) {
  return j != nullptr && j->is_string() ? j->get<std::string>() : std::string();
}

// Stands in for absent parameters in the Anthropic and OpenAI tool lists; the Gemini branch leaves
// the member out instead.
json empty_schema() {
  return {{"type", "object"}, {"properties", json::object()}};
}

// choices[0].message, or null.
const json* openai_message(const json& reply) {
  const json* choices = member(reply, "choices");
  if (choices == nullptr || !choices->is_array() || choices->empty()) return nullptr;
  return member((*choices)[0], "message");
}

// candidates[0].content, or null.
const json* gemini_content(const json& reply) {
  const json* candidates = member(reply, "candidates");
  if (candidates == nullptr || !candidates->is_array() || candidates->empty()) return nullptr;
  return member((*candidates)[0], "content");
}

// An OpenAI-style call id: its own when it is a non-empty text, else "call_<position>".
std::string openai_id(const json& call, std::size_t position) {
  // parse_tool_turn and append_results both come here with the entry's position in the reply's own
  // list. That makes the fallback agree on both sides: a second call without an id is "call_1" in
  // the result and in the echoed message.
  const json* id = member(call, "id");
  if (id != nullptr && id->is_string() && !id->get_ref<const std::string&>().empty()) {
    return id->get<std::string>();
  }
  return "call_" + std::to_string(position);
}

bool tool_dialect(ProviderKind kind) {
  return spec(kind).tools();
}

}  // namespace

// Arguments may come as a JSON value or as text that holds JSON. Missing, null and blank arguments
// become {}, so a tool without parameters can be called plainly; text that does not parse becomes
// null, which keeps it apart from "no arguments". What parses need not be an object: the text "5"
// gives the number 5.
json call_arguments(const json* raw) {
  if (raw == nullptr || raw->is_null()) return json::object();
  if (raw->is_string()) {
    const auto& t = raw->get_ref<const std::string&>();
    if (zelto_base::text::blank(t)) return json::object();
    // The last argument turns exceptions off; a syntax error then shows as a discarded value.
    auto parsed = json::parse(zelto_base::text::trim_white_space(t), nullptr, false);
    return parsed.is_discarded() ? json(nullptr) : parsed;
  }
  return *raw;
}

// Holds the user's input alone; the system prompt is passed to build_tool_request separately.
// Judge has no message list and gets an empty array.
json first_messages(ProviderKind kind, std::string_view input) {
  switch (spec(kind).dialect()) {
    case Dialect::Anthropic:
    case Dialect::OpenAiChat:
    case Dialect::OllamaChat:
      return json::array({{{"role", "user"}, {"content", input}}});
    case Dialect::Gemini:
      return json::array({{{"role", "user"}, {"parts", json::array({{{"text", input}}})}}});
    case Dialect::Judge:
      break;
  }
  return json::array();
}

// Takes the plain request of the dialect and replaces its messages with the conversation, then
// adds the tools. `conversation` itself is not changed, so it can be sent again or extended
// afterwards. On the last round the tools stay listed but calling them is switched off, which
// leaves the model to answer in text.
std::expected<wire::Request, AiError> build_tool_request(
    const ProviderConfig& config, const std::optional<std::string>& key, std::string_view system,
    const json& conversation, const std::vector<Spec>& specs, bool last_round) {
  if (!tool_dialect(config.kind)) return std::unexpected(AiError::no_tools());
  // The user text is empty because the message list is overwritten below; the other members of the
  // body stay as wire::build_request set them.
  auto request = wire::build_request(config, key, system, "");
  if (!request) return request;
  json& body = request->body;
  json tools = json::array();
  switch (spec(config.kind).dialect()) {
    case Dialect::Anthropic:
      body["messages"] = conversation;
      for (const auto& s : specs) {
        tools.push_back({{"name", s.name},
                         {"description", s.description},
                         {"input_schema", s.parameters.value_or(empty_schema())}});
      }
      body["tools"] = std::move(tools);
      if (last_round) body["tool_choice"] = {{"type", "none"}};
      break;
    case Dialect::OpenAiChat: {
      // The assignment below replaces the whole list, so the system prompt has to lead the new
      // one.
      json messages = json::array({{{"role", "system"}, {"content", system}}});
      for (const auto& m : conversation) messages.push_back(m);
      body["messages"] = std::move(messages);
      for (const auto& s : specs) {
        tools.push_back({{"type", "function"},
                         {"function",
                          {{"name", s.name},
                           {"description", s.description},
                           {"parameters", s.parameters.value_or(empty_schema())}}}});
      }
      body["tools"] = std::move(tools);
      body["tool_choice"] = last_round ? "none" : "auto";
      break;
    }
    case Dialect::Gemini: {
      body["contents"] = conversation;
      json declarations = json::array();
      for (const auto& s : specs) {
        json d = {{"name", s.name}, {"description", s.description}};
        // A tool without parameters is declared without the member, unlike in the other two
        // dialects.
        if (s.parameters) d["parameters"] = *s.parameters;
        declarations.push_back(std::move(d));
      }
      body["tools"] = json::array({{{"functionDeclarations", std::move(declarations)}}});
      body["toolConfig"] = {{"functionCallingConfig", {{"mode", last_round ? "NONE" : "AUTO"}}}};
      break;
    }
    // Reached only if a provider's spec reports tools for a dialect that has no tool shape here.
    case Dialect::OllamaChat:
    case Dialect::Judge:
      return std::unexpected(AiError::no_tools());
  }
  return request;
}

// Calls win over text: once one call is found, the turn is returned without its text being read.
// With no calls, wire::parse_text decides, so a refusal or an empty reply comes back as its error.
std::expected<Turn, AiError> parse_tool_turn(ProviderKind kind, const json& reply) {
  if (!tool_dialect(kind)) return std::unexpected(AiError::no_tools());
  Turn turn;
  switch (spec(kind).dialect()) {
    case Dialect::Anthropic:
      if (const json* content = member(reply, "content"); content && content->is_array()) {
        for (const auto& block : *content) {
          const json* type = member(block, "type");
          // Other blocks, such as text beside the calls, are passed over here; append_results
          // still sends them back with the content.
          if (type == nullptr || !type->is_string() || *type != "tool_use") continue;
          turn.calls.push_back({text_or_empty(member(block, "id")),
                                text_or_empty(member(block, "name")),
                                call_arguments(member(block, "input"))});
        }
      }
      break;
    case Dialect::OpenAiChat:
      if (const json* message = openai_message(reply)) {
        const json* calls = member(*message, "tool_calls");
        if (calls != nullptr && calls->is_array()) {
          // Malformed entries are not skipped. One without a "function" becomes a call with an
          // empty name and {} as arguments, so every entry append_results echoes has a call that
          // can be answered.
          for (std::size_t p = 0; p < calls->size(); ++p) {
            const json& c = (*calls)[p];
            const json* function = member(c, "function");
            turn.calls.push_back(
                {openai_id(c, p), text_or_empty(function ? member(*function, "name") : nullptr),
                 call_arguments(function ? member(*function, "arguments") : nullptr)});
          }
        }
      }
      break;
    case Dialect::Gemini:
      if (const json* content = gemini_content(reply)) {
        const json* parts = member(*content, "parts");
        if (parts != nullptr && parts->is_array()) {
          for (const auto& part : *parts) {
            const json* call = member(part, "functionCall");
            if (call == nullptr) continue;
            // The id may be empty here; append_results then leaves it out of the response.
            turn.calls.push_back({text_or_empty(member(*call, "id")),
                                  text_or_empty(member(*call, "name")),
                                  call_arguments(member(*call, "args"))});
          }
        }
      }
      break;
    case Dialect::OllamaChat:
    case Dialect::Judge:
      return std::unexpected(AiError::no_tools());
  }
  if (!turn.calls.empty()) return turn;
  auto text = wire::parse_text(kind, reply);
  if (!text) return std::unexpected(text.error());
  turn.text = std::move(*text);
  return turn;
}

// `reply` must be the one whose calls led to `results`. The model's own turn goes in first, then
// the answers to it, since a result refers back to a call that stands before it. The optional note
// follows the results: inside the same user message for Anthropic and Gemini, as a user message of
// its own for OpenAI.
void append_results(ProviderKind kind, json& conversation, const json& reply,
                    const std::vector<ToolResult>& results,
                    const std::optional<std::string>& note) {
  switch (spec(kind).dialect()) {
    case Dialect::Anthropic: {
      const json* content = member(reply, "content");
      // The content goes back whole, because the tool_result blocks below must name tool_use
      // blocks of the message just before them.
      conversation.push_back(
          {{"role", "assistant"}, {"content", content != nullptr ? *content : json(nullptr)}});
      json blocks = json::array();
      for (const auto& r : results) {
        json block = {
            {"type", "tool_result"}, {"tool_use_id", r.call.id}, {"content", wire::dump(r.result)}};
        if (is_error(r.result)) block["is_error"] = true;
        blocks.push_back(std::move(block));
      }
      // The API wants the tool_result blocks first in the message, so the text goes last.
      if (note) blocks.push_back({{"type", "text"}, {"text", *note}});
      conversation.push_back({{"role", "user"}, {"content", std::move(blocks)}});
      break;
    }
    case Dialect::OpenAiChat: {
      const json* message = openai_message(reply);
      json calls = json::array();
      const json* raw = message != nullptr ? member(*message, "tool_calls") : nullptr;
      if (raw != nullptr && raw->is_array()) {
        for (std::size_t p = 0; p < raw->size(); ++p) {
          // Works on a copy that gets the derived id and the type filled in. An entry that is no
          // object becomes one with just these two members, under the id parse_tool_turn gave it.
          json c = (*raw)[p];
          const std::string id = openai_id(c, p);
          if (!c.is_object()) c = json::object();
          c["id"] = id;
          c["type"] = "function";
          calls.push_back(std::move(c));
        }
      }
      const json* content = message != nullptr ? member(*message, "content") : nullptr;
      json assistant = {{"role", "assistant"},
                        {"content", content != nullptr ? *content : json(nullptr)},
                        {"tool_calls", std::move(calls)}};
      // The assistant message is built anew from chosen members, so the reasoning text has to be
      // carried over by hand; a null or other non-text value is left out.
      const json* reasoning = message != nullptr ? member(*message, "reasoning_content") : nullptr;
      if (reasoning != nullptr && reasoning->is_string())
        assistant["reasoning_content"] = *reasoning;
      conversation.push_back(std::move(assistant));
      for (const auto& r : results) {
        json m = {{"role", "tool"}, {"tool_call_id", r.call.id}, {"content", wire::dump(r.result)}};
        // For this provider a result also names its tool.
        if (kind == ProviderKind::Kimi) m["name"] = r.call.name;
        conversation.push_back(std::move(m));
      }
      if (note) conversation.push_back({{"role", "user"}, {"content", *note}});
      break;
    }
    case Dialect::Gemini: {
      const json* content = gemini_content(reply);
      // The content is copied with all its members and only the role is set. Missing or non-object
      // content becomes a turn with no parts, so the user turn below still follows a model turn.
      json model =
          content != nullptr && content->is_object() ? *content : json{{"parts", json::array()}};
      model["role"] = "model";
      conversation.push_back(std::move(model));
      json parts = json::array();
      for (const auto& r : results) {
        // The "response" member has to be an object, so any other result is wrapped: 5 becomes
        // {"result": 5}.
        json response = {
            {"name", r.call.name},
            {"response", r.result.is_object() ? r.result : json{{"result", r.result}}}};
        if (!r.call.id.empty()) response["id"] = r.call.id;
        parts.push_back({{"functionResponse", std::move(response)}});
      }
      if (note) parts.push_back({{"text", *note}});
      conversation.push_back({{"role", "user"}, {"parts", std::move(parts)}});
      break;
    }
    case Dialect::OllamaChat:
    case Dialect::Judge:
      break;
  }
}

// Judges by status and wording: 400 or 422 with "tool" or "function" anywhere in the message, in
// any ASCII case. "Function calling is not enabled" counts with 400 but not with 404.
bool tools_rejected(std::uint16_t status, std::string_view message) {
  if (status != 400 && status != 422) return false;
  const std::string low = zelto_base::text::ascii_lower(message);
  return low.find("tool") != std::string::npos || low.find("function") != std::string::npos;
}

// Looks at the request as well as the answer: it must still carry responseMimeType. After
// drop_json_mode the same request gives false, so a retry that depends on this check cannot repeat
// endlessly.
bool json_mode_refused(ProviderKind kind, const wire::Request& request, std::uint16_t status,
                       std::string_view message) {
  if (spec(kind).dialect() != Dialect::Gemini || status != 400) return false;
  const auto config = request.body.find("generationConfig");
  if (config == request.body.end() || !config->is_object() ||
      !config->contains("responseMimeType")) {
    return false;
  }
  return zelto_base::text::ascii_lower(message).find("mime") != std::string::npos;
}

// Other generation settings are kept; the config object goes too when nothing else is left in it.
// A request without one is unchanged.
void drop_json_mode(wire::Request& request) {
  const auto config = request.body.find("generationConfig");
  if (config == request.body.end() || !config->is_object()) return;
  config->erase("responseMimeType");
  if (config->empty()) request.body.erase(config);
}

}  // namespace zelto_ai::tools
