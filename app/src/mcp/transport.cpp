/*
 * Serves MCP over HTTP on one accepted socket, request after request, until the peer closes, a
 * request is bad or the stop flag is set. serve_connection owns the socket and the loop;
 * answer_request decides each reply without touching the socket. A request must pass the path,
 * origin, host, token and method checks, in that order, before its body is parsed and dispatch
 * hands it to the RPC layer. That layer reaches sessions and tools through the callbacks made by
 * host_of.
 */
#include "zelto_desktop_lib/mcp/transport.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/mcp/rpc.hpp"
#include "zelto_desktop_lib/mcp/token.hpp"
#include "zelto_desktop_lib/mcp/tools.hpp"

#include <boost/beast/core/string.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>

namespace zelto_desktop_lib::mcp {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using nlohmann::json;

namespace {

// The view points into the request, so it must not outlive it. An absent header and an empty one
// both give an empty view; has_header tells them apart.
std::string_view header(const HttpRequest& request, std::string_view name) {
  const auto it = request.find(boost::beast::string_view(name.data(), name.size()));
  if (it == request.end()) return {};
  return std::string_view(it->value().data(), it->value().size());
}

bool has_header(const HttpRequest& request, std::string_view name) {
  return request.find(boost::beast::string_view(name.data(), name.size())) != request.end();
}

bool local_host_name(std::string_view host) {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

// "host", "host:port", "[v6]" or "[v6]:port" without the port.
std::string_view host_part(std::string_view authority) {
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

Response unauthorized() {
  Response r = json_response(
      401, json{{"error", "unauthorized"},
                {"hint", "Authorization: Bearer <Zelto MCP token> (Zelto → 설정 → MCP)"}});
  r.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"zelto\"");
  return r;
}

// Accepts the scheme as "Bearer" or "bearer", then trims blanks around the token, so "Bearer  abc
// " offers "abc".
bool token_accepted(const Context& ctx, std::string_view authorization) {
  if (authorization.size() <= 6) return false;
  if (!authorization.starts_with("Bearer ") && !authorization.starts_with("bearer ")) return false;
  std::string_view given = authorization.substr(7);
  while (!given.empty() && (given.front() == ' ' || given.front() == '\t')) given.remove_prefix(1);
  while (!given.empty() && (given.back() == ' ' || given.back() == '\t')) given.remove_suffix(1);
  const auto expected = ctx.server ? ctx.server->current_token() : std::nullopt;
  // Without a server, or with no token set, every request is refused; an empty token must not
  // match an empty expected one.
  if (!expected || expected->empty()) return false;
  return same_secret(given, *expected);
}

// The name is the product part of the user agent, so "agent/1.2 (x)" gives "agent", and "MCP"
// stands in when that is empty. A known session id overrides it with the name stored for that
// session; an unknown id changes nothing.
std::string client_name(const Context& ctx, const HttpRequest& request) {
  std::string_view agent = header(request, "user-agent");
  std::string name(agent.substr(0, agent.find_first_of("/ ")));
  if (name.empty()) name = "MCP";
  const auto session = header(request, "mcp-session-id");
  if (has_header(request, "mcp-session-id") && ctx.state) {
    // The sessions are shared state, so the name is copied out while the lock is held.
    auto sessions = ctx.state->mcp_sessions.lock();
    if (const auto it = sessions->find(std::string(session)); it != sessions->end()) {
      name = it->second;
    }
  }
  return name;
}

// Both callbacks keep a reference to ctx, so the host must not outlive it. dispatch keeps it as a
// local for a single request.
RpcHost host_of(const Context& ctx) {
  RpcHost host;
  host.open_session = [&ctx](const std::string& client) -> std::optional<std::string> {
    if (!ctx.state) return std::nullopt;
    auto sessions = ctx.state->mcp_sessions.lock();
    return add_session(*sessions, client);
  };
  host.call_tool = [&ctx](std::string_view name, const json& arguments, const std::string& client) {
    return call_tool(ctx, name, arguments, client);
  };
  return host;
}

// Handles one message or a batch. A message that yields no reply adds nothing, and when there is
// nothing at all to send the answer is 202 with an empty body.
Response dispatch(const Context& ctx, const json& body, const std::string& client) {
  const RpcHost host = host_of(ctx);
  if (body.is_array()) {
    json replies = json::array();
    // A session made inside a batch is kept, but a batch answer names none.
    for (const auto& message : body) {
      if (auto r = handle_message(host, message, client)) replies.push_back(std::move(r->value));
    }
    if (replies.empty()) return Response{202, {}, {}};
    return json_response(200, replies);
  }
  auto r = handle_message(host, body, client);
  if (!r) return Response{202, {}, {}};
  Response out = json_response(200, r->value);
  // A session opened by this message is handed to the client along with the reply.
  if (r->session) out = with_session(std::move(out), *r->session);
  return out;
}

}  // namespace

bool origin_allowed(std::string_view origin) {
  if (origin.size() <= 6) return false;
  std::string_view rest;
  if (origin.starts_with("http://")) {
    rest = origin.substr(7);
  } else if (origin.starts_with("https://")) {
    rest = origin.substr(8);
  } else {
    return false;
  }
  return local_host_name(host_part(rest.substr(0, rest.find('/'))));
}

bool host_allowed(std::string_view host) {
  return local_host_name(host_part(host));
}

Answered answer_request(const Context& ctx, const HttpRequest& request) {
  Answered a;
  const auto connection = header(request, "connection");
  // Connections are kept by default, also when the header is absent; only the value "close", in
  // any letter case, ends them.
  a.keep_alive = !boost::beast::iequals(
      boost::beast::string_view(connection.data(), connection.size()), "close");
  const std::string_view target(request.target().data(), request.target().size());
  // The query is cut off before comparing, so "/mcp?x=1" is served and "/mcp/" is not found.
  if (target.substr(0, target.find('?')) != "/mcp") {
    a.response = text_response(404, "not found");
    return a;
  }
  if (has_header(request, "origin") && !origin_allowed(header(request, "origin"))) {
    a.response = text_response(403, "origin not allowed");
    return a;
  }
  // A page on another site that a DNS name was pointed at this computer still names
  // its own host: only a loopback name is served.
  if (has_header(request, "host") && !host_allowed(header(request, "host"))) {
    a.response = text_response(403, "host not allowed");
    return a;
  }
  // Comes before the method check, so a GET without a valid token gets 401 and not 405.
  if (!token_accepted(ctx, header(request, "authorization"))) {
    a.response = unauthorized();
    return a;
  }
  if (request.method_string() != "POST") {
    a.response = Response{405, {{"Allow", "POST"}}, {}};
    return a;
  }
  auto parsed = parse_body(request.body());
  if (!parsed) {
    // -32700 is the JSON-RPC code for a parse error; the id is null because none could be read
    // from the body.
    a.response = json_response(400, rpc_error(nullptr, -32700, parsed.error()));
    return a;
  }
  a.response = dispatch(ctx, *parsed, client_name(ctx, request));
  return a;
}

// Takes over fd: it is closed here if the socket cannot adopt it, and afterwards belongs to the
// socket and then to the connection. The mark may be null.
void serve_connection(const Context& ctx, int fd, const StopFlag& stop, IdleMark* mark) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  boost::system::error_code ec;
  socket.assign(asio::ip::tcp::v4(), fd, ec);
  if (ec) {
    ::close(fd);
    return;
  }
  socket.set_option(asio::ip::tcp::no_delay(true), ec);
  Connection<asio::ip::tcp> conn(io, std::move(socket), kReadTimeout);
  if (mark) conn.on_arrival([mark] { return mark->busy(); });
  for (;;) {
    // Marked idle before each wait for a request; the arrival callback marks it busy again.
    if (mark) mark->idle();
    ReadResult got = conn.read_request();
    if (got.kind == ReadResult::Kind::closed) break;
    if (got.kind != ReadResult::Kind::request) {
      const std::uint16_t status = got.kind == ReadResult::Kind::too_large ? 413 : 400;
      (void)conn.write(wire(text_response(status, reason_of(status)), false));
      break;
    }
    // The stop may have come during the wait, so the flag is read again before any work: this
    // request gets 503 and no tool runs.
    if (stop->load()) {
      (void)conn.write(wire(text_response(503, "off"), false));
      break;
    }
    Answered a = answer_request(ctx, got.request);
    // The flag is checked after the write, so a request already being handled still gets its
    // answer before the loop ends.
    if (!conn.write(wire(a.response, a.keep_alive)) || !a.keep_alive || stop->load()) break;
  }
  conn.close_gently();
}

}  // namespace zelto_desktop_lib::mcp
