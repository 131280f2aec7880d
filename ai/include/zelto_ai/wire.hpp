// One provider request per dialect, and the answer text of a provider's reply. Request
// bodies are generic JSON values whose members are written in ascending byte order.
#pragma once

#include "zelto_ai/error.hpp"
#include "zelto_ai/provider.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_ai::wire {

struct Header {
  std::string name;
  std::string value;
  bool operator==(const Header&) const = default;
};

struct Request {
  std::string url;
  std::vector<Header> headers;  // in sending order
  nlohmann::json body;          // POSTed as JSON unless `get`
  bool get = false;             // GET without a body
};

// The request for one system prompt and one user message. NotConnected when the trimmed
// model is empty, when the kind needs a key and has none, or when the key holds a control
// character (it would split the request's headers).
std::expected<Request, AiError> build_request(const ProviderConfig& config,
                                              const std::optional<std::string>& key,
                                              std::string_view system, std::string_view user);

// The answer text of a parsed reply (untrimmed), Refused when the provider says it
// refused, BadFormat when no text is left.
std::expected<std::string, AiError> parse_text(ProviderKind kind, const nlohmann::json& reply);

// The address without its trailing "/"s.
std::string trim_base(std::string_view base_url);

// A key can go into a header: no control characters.
bool usable_key(std::string_view key);

// The compact text of a value; invalid UTF-8 in strings is replaced.
std::string dump(const nlohmann::json& value);

}  // namespace zelto_ai::wire
