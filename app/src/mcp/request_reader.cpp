/*
 * Reads HTTP requests from a TCP or local stream socket and writes the answers, with a time limit
 * on each operation. All of the waiting goes through run, which starts one asynchronous operation
 * beside a timer and drives the io_context until both are finished, so callers see plain blocking
 * calls. Bytes that arrive past the end of a request stay in buffer_ for the next read_request.
 * close_gently comes last, since it closes the socket.
 */
#include "zelto_desktop_lib/mcp/request_reader.hpp"

#include <zelto_base/path_text.hpp>

#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>

#include <algorithm>
#include <array>

namespace zelto_desktop_lib::mcp {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using boost::system::error_code;

namespace {

// The head bytes of the request line and the fields: Beast counts the empty line that
// ends the head too, so a head of exactly kHeadLimit bytes needs two more.
constexpr std::size_t kParserHeadLimit = kHeadLimit + 2;

bool head_is_utf8(const http::request_parser<http::string_body>& parser) {
  const auto& m = parser.get();
  using zelto_base::path_text::is_utf8;
  if (!is_utf8(std::string_view(m.target().data(), m.target().size()))) return false;
  for (const auto& field : m) {
    const auto name = field.name_string();
    const auto value = field.value();
    if (!is_utf8(std::string_view(name.data(), name.size())) ||
        !is_utf8(std::string_view(value.data(), value.size()))) {
      return false;
    }
  }
  return true;
}

bool asks_continue(const HttpRequest& m) {
  const auto it = m.find(http::field::expect);
  return it != m.end() && beast::iequals(it->value(), "100-continue");
}

// Only the two size limits become too_large. Any other error, a timeout included, is reported as
// bad.
ReadResult failed(const error_code& ec) {
  ReadResult r;
  r.kind = (ec == http::error::header_limit || ec == http::error::body_limit)
               ? ReadResult::Kind::too_large
               : ReadResult::Kind::bad;
  return r;
}

}  // namespace

template <class Protocol>
template <class Start>
error_code Connection<Protocol>::run(Start start) {
  error_code result;
  bool timed_out = false;
  timer_.expires_after(timeout_);
  // An error here means the timer was cancelled because the operation ended first. Otherwise the
  // socket is cancelled, which makes the pending operation finish with operation_aborted.
  timer_.async_wait([&](const error_code& ec) {
    if (ec) return;
    timed_out = true;
    error_code ignored;
    socket_.cancel(ignored);
  });
  last_count_ = 0;
  // The operation has to call this handler when it ends. Besides keeping the result it cancels the
  // timer; without that, run would sit out the full timeout after each quick read.
  start([&](const error_code& ec, std::size_t n) {
    result = ec;
    last_count_ = n;
    timer_.cancel();
  });
  // An io_context that ran out of work stays stopped, and without the restart a second run would
  // return at once. Both handlers have been called by the time run returns, so their references to
  // the locals above stay valid.
  io_.restart();
  io_.run();
  // The operation may succeed in the very moment the timer fires; that still counts as a timeout.
  // Any other error keeps its own code.
  if (timed_out && (result == asio::error::operation_aborted || !result)) {
    return asio::error::timed_out;
  }
  return result;
}

template <class Protocol>
ReadResult Connection<Protocol>::read_request() {
  http::request_parser<http::string_body> parser;
  parser.header_limit(kParserHeadLimit);
  parser.body_limit(kBodyLimit);
  // Empty lines before a request line are skipped (some clients end a body with one).
  for (;;) {
    const auto* bytes = static_cast<const char*>(buffer_.data().data());
    std::size_t blank = 0;
    while (blank < buffer_.size() && (bytes[blank] == '\r' || bytes[blank] == '\n')) ++blank;
    buffer_.consume(blank);
    // What is left starts a request: of "\r\nPOST" the first two bytes are dropped and "POST" is
    // kept for the parser. An empty buffer leads to another read.
    if (buffer_.size() > 0) break;
    auto space = buffer_.prepare(8192);
    const error_code ec = run([&](auto handler) { socket_.async_read_some(space, handler); });
    // A peer that closes before sending a request has simply finished, so the default result is
    // returned and not bad.
    if (ec) return ec == asio::error::eof ? ReadResult{} : ReadResult{ReadResult::Kind::bad, {}};
    buffer_.commit(last_count_);
  }
  // Asked once the first byte of a request is there and before its head is parsed. A false answer
  // ends the read with the same result as a closed connection.
  if (on_arrival_ && !on_arrival_()) return ReadResult{};
  error_code ec =
      run([&](auto handler) { http::async_read_header(socket_, buffer_, parser, handler); });
  if (ec) {
    if (ec == http::error::end_of_stream) return ReadResult{ReadResult::Kind::bad, {}};
    return failed(ec);
  }
  // Beast limits the request line and the fields each on their own, not the head as a whole.
  if (last_count_ > kParserHeadLimit) return ReadResult{ReadResult::Kind::too_large, {}};
  if (!head_is_utf8(parser)) return ReadResult{ReadResult::Kind::bad, {}};
  // A client that sent this field may hold its body back until told to go on, so this must go out
  // before the body is read.
  if (asks_continue(parser.get())) (void)write(kContinue);
  // A request without a body is complete after its head, and another read would have nothing to
  // wait for.
  if (!parser.is_done()) {
    ec = run([&](auto handler) { http::async_read(socket_, buffer_, parser, handler); });
    if (ec)
      return failed(ec == http::error::end_of_stream ? error_code(http::error::partial_message)
                                                     : ec);
  }
  ReadResult r;
  r.kind = ReadResult::Kind::request;
  r.request = parser.release();
  return r;
}

template <class Protocol>
bool Connection<Protocol>::write(std::string_view bytes) {
  // run returns only after the write has ended, so the viewed bytes need to live no longer than
  // this call.
  const error_code ec = run([&](auto handler) {
    asio::async_write(socket_, asio::buffer(bytes.data(), bytes.size()), handler);
  });
  return !ec;
}

template <class Protocol>
void Connection<Protocol>::close_gently() {
  error_code ignored;
  // Ends only the sending side, so the client sees the end of the answer while its remaining bytes
  // can still be read.
  socket_.shutdown(asio::socket_base::shutdown_send, ignored);
  // Closing with unread bytes would reset the connection and could destroy the answer
  // before the client reads it, so what is still coming is drained for a while.
  const auto saved = timeout_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
  std::array<char, 8192> sink{};
  std::size_t drained = 0;
  // Draining ends at the byte limit or the deadline, whichever comes first, so a client that keeps
  // sending cannot hold the connection open.
  while (drained < 16 * kBodyLimit) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // run takes its limit from timeout_, so each read gets just what is left of the two seconds:
    // after 500 ms the next one may take 1500. The saved value is put back after the loop.
    timeout_ = left;
    std::size_t got = 0;
    const error_code ec = run([&](auto handler) {
      socket_.async_read_some(asio::buffer(sink),
                              [&got, handler](const error_code& e, std::size_t n) {
                                got = n;
                                handler(e, n);
                              });
    });
    if (ec) break;
    drained += got;
  }
  timeout_ = saved;
  socket_.close(ignored);
}

// The member templates are defined in this source file, so other sources can link only against the
// socket kinds instantiated here.
template class Connection<asio::ip::tcp>;
template class Connection<asio::local::stream_protocol>;

}  // namespace zelto_desktop_lib::mcp
