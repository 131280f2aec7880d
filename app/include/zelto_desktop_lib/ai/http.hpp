// Every exchange of the assistant with a provider, and the failures it reports. Failure
// texts are scrubbed of the request's keys before they leave here.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"

#include <zelto_ai/error.hpp>
#include <zelto_ai/wire.hpp>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <variant>

namespace zelto_desktop_lib::ai {

inline constexpr std::size_t kMaxReplyBytes = 10 * 1024 * 1024;
inline constexpr std::chrono::seconds kSendLimit{300};

struct HttpReply {
  std::string text;     // the body as received
  nlohmann::json json;  // the trimmed body parsed, null when it is not JSON
  std::uint16_t status = 0;
};

// One exchange within `limit` (connect, send, wait and read together); every status is a
// reply. The failure text, when no reply was read, is already scrubbed.
std::expected<HttpReply, std::string> http_post(const zelto_ai::wire::Request& request,
                                                std::chrono::nanoseconds limit);

// A failure of a provider call: the assistant's own, or a scrubbed HTTP failure text.
struct Fail {
  std::variant<zelto_ai::AiError, std::string> what;

  // AiError as its record; an HTTP failure as "ai-failed" with the text.
  ApiError to_api_error() const;
};

// http_post with the 300-second limit: the parsed JSON of a 2xx reply (null when it is not
// JSON), else the failure text of http_error.
std::expected<nlohmann::json, Fail> send(const zelto_ai::wire::Request& request);

// "HTTP 429: message (busy, try again)", scrubbed.
std::string http_error(const zelto_ai::wire::Request& request, const HttpReply& reply);

// `text` without the request's keys.
std::string scrub_key(const zelto_ai::wire::Request& request, std::string text);

}  // namespace zelto_desktop_lib::ai
