// The one error of the exchange client, shared by both back ends and the checks.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

namespace zelto_share::error {

// A field of the post or an argument failed a check (or the service named one with 422).
struct Invalid {
  std::string field;
  std::string code;
};
// No reply, an unreadable body, or a file operation of the offline back end failed.
struct Network {
  std::string text;
};
// Any other status outside 200 to 299.
struct Rejected {
  std::uint16_t status = 0;
  std::string code;
  std::string message;
};
struct NotFound {};
struct RateLimited {
  std::optional<std::uint64_t> retry_after;  // seconds
};
// A successful reply, or the offline store, does not decode.
struct BadResponse {
  std::string text;
};

using ShareError = std::variant<Invalid, Network, Rejected, NotFound, RateLimited, BadResponse>;

inline ShareError from_io(const std::error_code& ec) {
  return Network{ec.message()};
}

}  // namespace zelto_share::error

namespace zelto_share {

using error::ShareError;
template <class T>
using Result = std::expected<T, ShareError>;

}  // namespace zelto_share
