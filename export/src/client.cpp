/*
 * Carries one authenticated call to the service and repeats it while the service asks to slow
 * down. Client::make settles the base address, token and clock before any traffic; request builds
 * one HTTP message from them, exchanges it and sorts the reply into a JSON value or an
 * ExportError. On a slow-down status, retry_delay turns the reply's headers into a pause and wait
 * spends it, asking the Progress hook as it goes. Progress is shared with the sender: a no from
 * the hook sets its cancelled flag and ends the request.
 */
#include "zelto_export/client.hpp"

#include "zelto_export/text.hpp"

#include <zelto_base/json.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>
#include <zelto_platform/http.hpp>

#include <algorithm>
#include <ctime>
#include <thread>

namespace zelto_export::client {

namespace {

namespace http = zelto_platform::http;

using Kind = ExportError::Kind;

// A character that may not stand in a token: controls, the space, C1 controls and any
// other Unicode white space.
bool bad_token_char(char32_t c) {
  if (c < 0x21 || (c >= 0x7F && c <= 0x9F)) return true;
  std::string s;
  text::append_utf8(s, c);
  return zelto_base::text::blank(s);
}

// "+120" or "7": a run of digits with an optional leading "+".
std::optional<std::uint64_t> header_number(std::optional<std::string_view> value) {
  // Anything but digits, such as a Retry-After given as an HTTP date, yields none, and retry_delay
  // moves on to its next source.
  if (!value) return std::nullopt;
  std::string_view v = zelto_base::text::trim_white_space(*value);
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    // Saturates instead of wrapping: up to the threshold, n * 10 + 9 still fits, and a saturated n
    // lies above it, so further digits leave it at the maximum.
    n = n > (UINT64_MAX - 9) / 10 ? UINT64_MAX : n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// Null stands for an empty body as well as for one that is not JSON, so callers test is_object()
// before looking for a field.
Json parse_reply(std::string_view text) {
  const auto trimmed = zelto_base::text::trim_white_space(text);
  if (trimmed.empty()) return nullptr;
  auto node = zelto_base::json::parse(trimmed);
  if (!node) return nullptr;
  Json out;
  if (!zelto_base::record::read_value(*node, out)) return nullptr;
  return out;
}

// The host of "scheme://host[:port]/...": the text up to the next ":" or "/".
std::string_view host_of(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view rest = url.substr(scheme + 3);
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    return close == std::string_view::npos ? rest : rest.substr(0, close + 1);
  }
  return rest.substr(0, rest.find_first_of(":/"));
}

// Asks the hook at least every 200 ms until the deadline; false when the user cancelled.
bool wait(const Client& client, Progress& progress, std::chrono::seconds delay) {
  // The hook is asked before the deadline is tested, so even a delay of 0 s gives the user one
  // chance to stop. With exact sleeps, 1 s means five sleeps of 200 ms and six questions.
  const auto deadline = client.clock.now() + delay;
  for (;;) {
    if (progress.hook && !progress.hook(progress.snapshot())) {
      progress.cancelled = true;
      return false;
    }
    const auto now = client.clock.now();
    if (now >= deadline) return true;
    // Rounded up: a sleep rounded down to 0 ms would spin through the last millisecond.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    const auto step = std::min(left, std::chrono::milliseconds(200));
    if (client.clock.sleep) {
      client.clock.sleep(step);
    } else {
      std::this_thread::sleep_for(step);
    }
  }
}

}  // namespace

std::expected<Client, ExportError> Client::make(Target kind, std::string_view base,
                                                std::string_view token,
                                                std::chrono::milliseconds timeout) {
  // Trimming comes first, so a line break copied along with the token is dropped, while one in its
  // middle refuses the token before it can reach a header.
  const auto t = zelto_base::text::trim_white_space(token);
  if (t.empty()) return std::unexpected(ExportError::of(Kind::unauthorized));
  for (std::size_t at = 0; at < t.size();) {
    if (bad_token_char(zelto_base::text::next_char(t, at))) {
      return std::unexpected(ExportError::of(Kind::unauthorized));
    }
  }
  Client c;
  // Request paths begin with "/", so a base ending in one would give "//v2/boards".
  std::string_view b = base;
  while (b.ends_with('/')) b.remove_suffix(1);
  c.base = std::string(b);
  c.authorization = "Bearer " + std::string(t);
  c.kind = kind;
  c.timeout = timeout;
  c.token = std::string(t);
  c.clock.unix_now = []() -> std::optional<std::int64_t> {
    const std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<std::int64_t>(now);
  };
  return c;
}

// Picks the pause before the next attempt: Retry-After, then the rate-limit reset, then doubling
// from 1 s (attempts 0, 1, 2 wait 1, 2, 4 s). Either header is capped at 60 s; a Retry-After of 0
// is kept, while a reset gives at least 1 s.
std::chrono::seconds retry_delay(std::optional<std::string_view> retry_after,
                                 std::optional<std::string_view> ratelimit_reset, int attempt,
                                 std::optional<std::int64_t> unix_now) {
  if (auto v = header_number(retry_after))
    return std::chrono::seconds(std::min<std::uint64_t>(*v, 60));
  if (auto v = header_number(ratelimit_reset)) {
    std::uint64_t d = *v;
    // A value this large is read as a Unix time, a smaller one as seconds to wait. Reset
    // 1700000030 at time 1700000000 gives 30 s; a moment already past gives 0, raised to 1.
    // Without a clock the raw value stays and is clamped to 60.
    if (*v > 1'000'000'000) {
      if (unix_now) {
        const auto now = static_cast<std::uint64_t>(std::max<std::int64_t>(*unix_now, 0));
        d = *v > now ? *v - now : 0;
      }
    }
    return std::chrono::seconds(std::clamp<std::uint64_t>(d, 1, 60));
  }
  return std::chrono::seconds(1 << attempt);
}

std::expected<Json, ExportError> request(const Client& client, Progress& progress, Method method,
                                         std::string_view path, Body body) {
  http::Request r;
  r.url = client.base + std::string(path);
  // The token goes in a header, so a plain http address must name this computer.
  if (r.url.starts_with("http://") && !http::is_loopback(r.url)) {
    return std::unexpected(ExportError::connection("http:// 주소는 이 컴퓨터에만 쓴다: " + r.url));
  }
  switch (method) {
    case Method::GET:
      r.method = http::Method::get;
      break;
    case Method::POST:
      r.method = http::Method::post;
      break;
    case Method::PATCH:
      r.method = http::Method::patch;
      break;
  }
  r.headers.push_back({"Authorization", client.authorization});
  r.headers.push_back({"Accept", "application/json"});
  if (client.kind == Target::Notion)
    r.headers.push_back({"Notion-Version", std::string(kNotionVersion)});
  r.headers.push_back({"User-Agent", std::string(kAgent)});
  // A GET drops whatever body it was given; a POST or PATCH with neither JSON nor a form still
  // sends an empty object.
  if (method != Method::GET) {
    if (const auto* j = std::get_if<Json>(&body)) {
      r.headers.push_back({"content-type", "application/json; charset=utf-8"});
      r.body = j->dump(2);
    } else if (auto* f = std::get_if<multipart::Form>(&body)) {
      r.headers.push_back({"content-type", f->content_type});
      // `body` is this function's own copy, so moving out of it spares a second copy of a large
      // upload.
      r.body = std::move(f->body);
    } else {
      r.headers.push_back({"content-type", "application/json"});
      r.body = "{}";
    }
  }
  r.timeout = client.timeout;
  r.max_body = kMaxReply;
  // With no redirect followed, the Authorization header is not carried on to another address.
  r.max_redirects = 0;
  r.secrets = {client.token, client.authorization};
  // Loopback hosts bypass any proxy of the environment; others use it.
  const auto host = host_of(r.url);
  if (host == "127.0.0.1" || host == "localhost" || host == "[::1]") r.proxy = "";

  // The same `r` serves every attempt, which is why its body may be moved in just once, above. At
  // most kRetries + 1 exchanges are made.
  for (int attempt = 0;; ++attempt) {
    auto reply = http::exchange(r);
    if (!reply) return std::unexpected(ExportError::connection(reply.error().message));
    // Tested before the status, so a reply in another encoding counts as a connection failure even
    // when its status is 200 or 401. Past this point the body can be cut by characters and shown
    // as a message.
    if (!zelto_base::path_text::is_utf8(reply->body)) {
      return std::unexpected(ExportError::connection("응답이 UTF-8 이 아니다"));
    }
    Json value = parse_reply(reply->body);
    const std::uint16_t status = reply->status;
    // The status alone decides success: a 2xx reply with an empty or unreadable body returns null,
    // and the caller must cope with that.
    if (status >= 200 && status <= 299) return value;
    if (status == 401) return std::unexpected(ExportError::of(Kind::unauthorized));
    std::string code;
    std::string message;
    if (value.is_object()) {
      if (auto it = value.find("code"); it != value.end() && it->is_string())
        code = it->get<std::string>();
      if (auto it = value.find("message"); it != value.end() && it->is_string()) {
        message = it->get<std::string>();
      } else {
        // Without a JSON message, for example on an HTML error page, the start of the raw body is
        // shown instead.
        message = text::first_chars(zelto_base::text::trim_white_space(reply->body), 200);
      }
    } else {
      message = text::first_chars(zelto_base::text::trim_white_space(reply->body), 200);
    }
    const bool slow_down = status == 429 || status == 503 || status == 529;
    // This one code is reported at once, even under a status that would otherwise be retried.
    if (!slow_down || code == "public_api_request_blocked") {
      return std::unexpected(ExportError::http(status, std::move(code), std::move(message)));
    }
    // The kind chosen here decides how far the failure reaches: a lasting 503 stays an http error,
    // which per_file() lets a sender list before going on, while 429 and 529 become rate_limited
    // and end the send.
    if (attempt >= kRetries) {
      if (status == 503) {
        return std::unexpected(ExportError::http(status, std::move(code), std::move(message)));
      }
      return std::unexpected(ExportError::of(Kind::rate_limited));
    }
    const auto delay =
        retry_delay(http::header(*reply, "retry-after"), http::header(*reply, "x-ratelimit-reset"),
                    attempt, client.clock.unix_now ? client.clock.unix_now() : std::nullopt);
    // A hook that has already said no is not asked again.
    if (progress.cancelled) return std::unexpected(ExportError::of(Kind::cancelled));
    if (!wait(client, progress, delay)) return std::unexpected(ExportError::of(Kind::cancelled));
  }
}

}  // namespace zelto_export::client
