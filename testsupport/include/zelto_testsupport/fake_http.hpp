// A scriptable HTTP server on 127.0.0.1 for tests (testsupport/fake_http.py), started on a
// free port for the life of this object and driven over its stdin. See fake_http.py for
// the reply members: status, headers, body, fill, delay_ms, cut_after, chunked, echo.
#pragma once

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zelto_testsupport {

class FakeHttp {
 public:
  // `args` are passed on to the server (for example {"--tls", cert, key}).
  explicit FakeHttp(std::vector<std::string> args = {});
  FakeHttp(const FakeHttp&) = delete;
  FakeHttp& operator=(const FakeHttp&) = delete;
  ~FakeHttp();

  // False when the server did not start; error() says why.
  bool ok() const { return port_ != 0; }
  const std::string& error() const { return error_; }
  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" (or https with --tls).
  std::string base() const;

  // Replaces the script with these replies (a JSON array).
  void script(const nlohmann::json& replies);
  void add(const nlohmann::json& reply);
  // Every logged request: method, path, query, headers [[name, value]...], body, body_b64.
  nlohmann::json log();
  void reset();

 private:
  nlohmann::json command(const nlohmann::json& cmd);
  std::string read_line();

  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string pending_;
  std::uint16_t port_ = 0;
  bool tls_ = false;
  std::string error_;
};

// The value of the first header of a logged request with this name (ASCII case ignored),
// or "" when it has none.
std::string header_of(const nlohmann::json& entry, const std::string& name);
// Whether a logged request has a header of this name.
bool has_header(const nlohmann::json& entry, const std::string& name);

}  // namespace zelto_testsupport
