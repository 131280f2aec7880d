// The one HTTP client of the program (libcurl over OpenSSL), for every outside service.
//
// Every call of `exchange` makes its own connection (a `Session` keeps one for calls in a
// row to the same server), verifies TLS
// certificates and host names, and ends within its time limit. Every status is a reply,
// 4xx and 5xx included. Redirects are answered as they are unless the caller allows some.
// Reply bodies are cut off at a size cap while they are read. Nothing is ever printed, and
// the texts listed as secrets never appear in an error text.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_platform::http {

enum class Method : std::uint8_t { get, post, put, patch, delete_, head };

struct Header {
  std::string name;
  std::string value;
};

inline constexpr std::size_t kDefaultMaxBody = 10 * 1024 * 1024;

struct Request {
  Method method = Method::get;
  std::string url;              // http or https only
  std::vector<Header> headers;  // sent in this order
  std::string body;             // sent with every method but GET and HEAD
  // The whole exchange: name lookup, connecting, sending, waiting and reading.
  std::chrono::milliseconds timeout{30000};
  std::size_t max_body = kDefaultMaxBody;
  // How many redirects are followed; 0 answers a redirect as the reply. A redirect to
  // another origin drops the headers that carry secrets and "authorization".
  int max_redirects = 0;
  // none: the environment's proxy settings (https_proxy, no_proxy ...); "": no proxy.
  std::optional<std::string> proxy;
  // Hosts that bypass the proxy, as curl's NOPROXY ("*" for all). Without one, only
  // addresses of this computer bypass it.
  std::optional<std::string> no_proxy;
  // Keys and tokens the request carries. They are replaced by "***" in error texts, and a
  // request that carries any is refused over plain http to a host other than this computer.
  std::vector<std::string> secrets;
  // Called while the body arrives with the bytes so far and the announced total (0 when
  // unknown); answering false stops the exchange.
  std::function<bool(std::uint64_t received, std::uint64_t total)> progress;
  // When set, the body goes here piece by piece instead of into Reply::body (still cut off
  // at max_body); answering false stops the exchange. Bodies of redirects followed on the
  // way reach it too, so it suits requests that follow none.
  std::function<bool(std::string_view piece)> sink;
};

struct Reply {
  std::uint16_t status = 0;
  std::vector<Header> headers;  // of the last reply, in order
  std::string body;
  std::string url;  // the address that answered, after any redirects
};

enum class ErrorKind : std::uint8_t {
  bad_request,  // not an http(s) address, or a header that would split the request
  insecure,     // secrets over plain http to another computer
  resolve,      // the host name is unknown
  connect,      // no connection
  tls,          // certificate or handshake refused
  timeout,      // the time limit ran out
  too_large,    // the body passed the size cap
  cut_off,      // the connection ended before the reply was complete
  stopped,      // the progress callback said stop
  other,
};

struct Error {
  ErrorKind kind = ErrorKind::other;
  std::string message;  // for people; scrubbed of the request's secrets
};

// One exchange. Safe to call from any number of threads at once.
std::expected<Reply, Error> exchange(const Request& request);

// Calls in a row to one server over a kept connection: a new one is made only when the
// server closed the last. For one thread at a time.
class Session {
 public:
  // `on_connect` is asked once for each new connection, after it is made and before
  // anything is sent on it; false drops it and fails the call (ErrorKind::connect).
  explicit Session(std::function<bool()> on_connect = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  std::expected<Reply, Error> exchange(const Request& request);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The value of the reply's first header of this name (ASCII case ignored).
std::optional<std::string_view> header(const Reply& reply, std::string_view name);

// The host of an http(s) address names this computer: "localhost", 127.0.0.0/8 or ::1.
bool is_loopback(std::string_view url);

// `text` percent-encoded for a query's key or value (curl's escape: every byte but
// A-Z a-z 0-9 - . _ ~ becomes %XX).
std::string escape(std::string_view text);

// `text` with every secret longer than zero bytes replaced by "***".
std::string scrub(std::string text, const std::vector<std::string>& secrets);

}  // namespace zelto_platform::http
