// The exchange service's HTTP back end: one request per operation, each on its own
// connection, every reply judged by read_response.
#pragma once

#include "zelto_share/api.hpp"

#include <zelto_platform/http.hpp>

#include <chrono>
#include <string>
#include <string_view>

namespace zelto_share::api {

inline constexpr std::chrono::seconds kServiceTimeout{20};
inline constexpr std::size_t kMaxReplyBytes = 10 * 1024 * 1024;
inline constexpr std::string_view kUserAgent = "Zelto/1.1.0";

// The body of a 2xx reply, or the error the outcome stands for.
Result<std::string> read_response(
    const std::expected<zelto_platform::http::Reply, zelto_platform::http::Error>& outcome);

// The "retry-after" value in whole seconds, when it is a plain number.
std::optional<std::uint64_t> retry_after_seconds(std::string_view value);

// "/v1/shares" and the query's parameters.
std::string list_path(const Query& query);

class Http final : public Backend {
 public:
  // Blanks at both ends and every trailing "/" are removed.
  explicit Http(std::string_view base);

  const std::string& base() const { return base_; }

  Result<Created> create(const NewPost& post) override;
  Result<Page> list(const Query& query) override;
  Result<Post> get(std::string_view id) override;
  Result<void> remove(std::string_view id, std::string_view token) override;
  Result<void> report(std::string_view id, std::string_view reason) override;

 private:
  Result<std::string> send(zelto_platform::http::Method method, std::string path,
                           std::vector<zelto_platform::http::Header> headers,
                           std::string body) const;

  std::string base_;
  std::chrono::milliseconds timeout_ = kServiceTimeout;
};

}  // namespace zelto_share::api
