// The HTTP side of the endpoint: one connection served request after request, each checked
// for path, host, origin, token and method before its JSON-RPC body is handled.
#pragma once

#include "zelto_desktop_lib/mcp/context.hpp"
#include "zelto_desktop_lib/mcp/idle_mark.hpp"
#include "zelto_desktop_lib/mcp/request_reader.hpp"
#include "zelto_desktop_lib/mcp/response.hpp"
#include "zelto_desktop_lib/mcp/server.hpp"

#include <string>

namespace zelto_desktop_lib::mcp {

// The answer to one request that was read whole; `keep_alive` tells whether the
// connection may stay open afterwards.
struct Answered {
  Response response;
  bool keep_alive = true;
};
Answered answer_request(const Context& ctx, const HttpRequest& request);

// Serves the connection until it is to be closed, then closes it. `mark`, when given, is
// kept up to date between requests, and a connection it was claimed from ends quietly.
void serve_connection(const Context& ctx, int fd, const StopFlag& stop, IdleMark* mark = nullptr);

// Whether an Origin or Host value names this computer (localhost, 127.0.0.1 or [::1]).
bool origin_allowed(std::string_view origin);
bool host_allowed(std::string_view host);

}  // namespace zelto_desktop_lib::mcp
