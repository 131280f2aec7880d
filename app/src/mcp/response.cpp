/*
 * Builds HTTP answers and turns them into the bytes to send. The helpers fill a Response with a
 * status, a content type and a body, with_session adds the session header, and wire comes last,
 * adding the length and connection fields that depend on the finished body and the caller's
 * choice.
 */
#include "zelto_desktop_lib/mcp/response.hpp"

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <sstream>

namespace zelto_desktop_lib::mcp {

namespace http = boost::beast::http;

// Bytes that are not valid UTF-8 are replaced by U+FFFD; the default handler would throw. The
// indent of -1 puts everything on one line.
std::string compact(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string pretty(const nlohmann::json& value) {
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

Response json_response(std::uint16_t status, const nlohmann::json& value) {
  return Response{status, {{"Content-Type", "application/json"}}, compact(value)};
}

Response text_response(std::uint16_t status, std::string_view text) {
  return Response{status, {{"Content-Type", "text/plain; charset=utf-8"}}, std::string(text)};
}

Response with_session(Response response, std::string id) {
  response.headers.emplace_back("Mcp-Session-Id", std::move(id));
  return response;
}

// A status without a case here goes out as "Error", so a new code needs its own line.
std::string_view reason_of(std::uint16_t status) {
  switch (status) {
    case 200:
      return "OK";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

std::string wire(const Response& response, bool keep_alive) {
  // Beast writes the fields in the order they were inserted and adds none of its own.
  http::response<http::string_body> message;
  // Beast writes the version as one number: 11 stands for HTTP/1.1.
  message.version(11);
  message.result(response.status);
  const auto reason = reason_of(response.status);
  message.reason(boost::beast::string_view(reason.data(), reason.size()));
  for (const auto& [name, value] : response.headers)
    message.insert(boost::beast::string_view(name), value);
  // The length counts bytes, not characters: a body of "é" in UTF-8 has length 2. insert keeps
  // fields already present, so a Response with its own Content-Length or Connection would send
  // that field twice.
  message.insert("Content-Length", std::to_string(response.body.size()));
  message.insert("Connection", keep_alive ? "keep-alive" : "close");
  message.body() = response.body;
  std::ostringstream out;
  out << message;
  return std::move(out).str();
}

}  // namespace zelto_desktop_lib::mcp
