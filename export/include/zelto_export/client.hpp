// The one HTTP client of both senders: the user's token on every request, JSON and
// multipart bodies, every reply read as JSON, and waits and retries when the service asks
// to slow down, watching the user's cancel while it waits.
#pragma once

#include "zelto_export/error.hpp"
#include "zelto_export/multipart.hpp"
#include "zelto_export/plan.hpp"
#include "zelto_export/send.hpp"

#include <zelto_base/record.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zelto_export::client {

using Json = zelto_base::record::Json;

enum class Method : std::uint8_t { GET, POST, PATCH };

struct NoBody {};
// none, a JSON value (sent pretty-printed), or a finished multipart form.
using Body = std::variant<NoBody, Json, multipart::Form>;

// The clock and sleep of the retry waits; tests put in their own.
struct Clock {
  std::function<std::chrono::steady_clock::time_point()> now = [] {
    return std::chrono::steady_clock::now();
  };
  std::function<void(std::chrono::milliseconds)> sleep;  // empty: the thread sleeps
  // Seconds since 1970, none when the clock cannot be read.
  std::function<std::optional<std::int64_t>()> unix_now;
};

inline constexpr std::string_view kAgent = "zelto/1.1.0";
inline constexpr std::string_view kNotionVersion = "2026-12-01";
inline constexpr int kRetries = 3;
inline constexpr std::size_t kMaxReply = 10'485'760;

struct Client {
  std::string base;           // no trailing "/"
  std::string authorization;  // "Bearer " + token
  Target kind = Target::Notion;
  std::chrono::milliseconds timeout{60000};
  std::string token;  // kept out of every error text
  Clock clock;

  // `Unauthorized` for a token that is empty or holds a control, space or white-space
  // character once trimmed.
  static std::expected<Client, ExportError> make(Target kind, std::string_view base,
                                                 std::string_view token,
                                                 std::chrono::milliseconds timeout);
};

// One exchange, retries included. `path` begins with "/" and is appended to the base as
// it is. A plain http base is used only for this computer; no redirect is followed.
std::expected<Json, ExportError> request(const Client& client, Progress& progress, Method method,
                                         std::string_view path, Body body = NoBody{});

// The wait before retry number `attempt` + 1, from the reply's headers.
std::chrono::seconds retry_delay(std::optional<std::string_view> retry_after,
                                 std::optional<std::string_view> ratelimit_reset, int attempt,
                                 std::optional<std::int64_t> unix_now);

}  // namespace zelto_export::client
