/*
 * Sends AI requests over the platform's HTTP layer and returns the status, the raw text and the
 * parsed JSON. http_post fails only when the exchange itself fails; a status such as 500 is a
 * normal result there, and send is what turns it into a Fail. Error text made from a request goes
 * through scrub_key, so the key sent with it is masked.
 */
#include "zelto_desktop_lib/ai/http.hpp"

#include "zelto_desktop_lib/ai/conntest.hpp"

#include <zelto_base/json.hpp>
#include <zelto_base/text.hpp>
#include <zelto_platform/http.hpp>

namespace zelto_desktop_lib::ai {

namespace {

namespace http = zelto_platform::http;

// Replies nested deeper than the record reader's limit are not read as JSON, so that no
// later walk over them can run out of stack.
bool nesting_within(std::string_view text, int limit) {
  // Counts open brackets outside strings and does not check that the JSON is valid. With a limit
  // of 2, [[1]] passes and [[[1]]] stops at the third bracket.
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Steps over the escaped character, so an escaped quote does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

nlohmann::json parse_reply(std::string_view text) {
  const std::string_view trimmed = zelto_base::text::trim_white_space(text);
  // An empty body, one nested too deep and invalid JSON all become JSON null, which the readers
  // treat as a reply without members.
  if (trimmed.empty() || !nesting_within(trimmed, zelto_base::json::kDepthLimit)) return nullptr;
  auto j = nlohmann::json::parse(trimmed, nullptr, false);
  return j.is_discarded() ? nlohmann::json(nullptr) : j;
}

}  // namespace

std::string scrub_key(const zelto_ai::wire::Request& request, std::string text) {
  return conntest::scrub(std::move(text), conntest::secrets(request));
}

std::expected<HttpReply, std::string> http_post(const zelto_ai::wire::Request& request,
                                                std::chrono::nanoseconds limit) {
  http::Request r;
  r.method = request.get ? http::Method::get : http::Method::post;
  r.url = request.url;
  for (const auto& h : request.headers) r.headers.push_back({h.name, h.value});
  if (!request.get) r.body = zelto_ai::wire::dump(request.body);
  r.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(limit);
  r.max_body = kMaxReplyBytes;
  r.secrets = conntest::secrets(request);
  auto reply = http::exchange(r);
  if (!reply) return std::unexpected(scrub_key(request, reply.error().message));
  HttpReply out;
  // Parsing has to come before the move in the next step, which takes the body away.
  out.json = parse_reply(reply->body);
  out.text = std::move(reply->body);
  out.status = reply->status;
  return out;
}

// Status 429 with the message "slow down" gives "HTTP 429: slow down (busy, try again)".
std::string http_error(const zelto_ai::wire::Request& request, const HttpReply& reply) {
  const std::string message = conntest::error_message(reply.json, reply.text);
  std::string hint;
  if (reply.status == 401 || reply.status == 403) hint = " (API key?)";
  if (reply.status == 429 || reply.status == 503 || reply.status == 529) {
    hint = " (busy, try again)";
  }
  return scrub_key(request, "HTTP " + std::to_string(reply.status) + ": " + message + hint);
}

// A 2xx reply that is not JSON comes back as null and not as a Fail, so the caller's own parsing
// has to deal with it.
std::expected<nlohmann::json, Fail> send(const zelto_ai::wire::Request& request) {
  auto reply = http_post(request, kSendLimit);
  if (!reply) return std::unexpected(Fail{reply.error()});
  if (reply->status < 200 || reply->status > 299) {
    return std::unexpected(Fail{http_error(request, *reply)});
  }
  return std::move(reply->json);
}

ApiError Fail::to_api_error() const {
  // An AiError keeps its own code, while failures known only as text share the code ai-failed and
  // carry the text as detail.
  if (const auto* e = std::get_if<zelto_ai::AiError>(&what)) return {e->code(), e->detail()};
  return {"ai-failed", std::get<std::string>(what)};
}

}  // namespace zelto_desktop_lib::ai
