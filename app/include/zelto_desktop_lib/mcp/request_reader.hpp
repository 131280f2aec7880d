// Reading one HTTP request of a connection with Boost.Beast's parser: a head of at most
// 16384 bytes, a body of at most 1 MiB, "100 Continue" after a head that asks for it, and
// one time limit per read, kept by a timer because Asio's blocking reads ignore
// SO_RCVTIMEO.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::mcp {

inline constexpr std::size_t kHeadLimit = 16384;
inline constexpr std::size_t kBodyLimit = 1048576;
// One read (or write) of a served connection may wait this long.
inline constexpr std::chrono::milliseconds kReadTimeout{60'000};
inline constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;

struct ReadResult {
  enum class Kind : unsigned char {
    request,    // a whole request
    closed,     // end of stream before any byte of a request: close quietly
    bad,        // 400, then close
    too_large,  // 413, then close
  };
  Kind kind = Kind::closed;
  HttpRequest request;
};

// One connection's socket, its own event loop and the timer of its reads and writes.
template <class Protocol>
class Connection {
 public:
  using Socket = boost::asio::basic_stream_socket<Protocol>;

  Connection(boost::asio::io_context& io, Socket socket, std::chrono::milliseconds timeout)
      : io_(io), socket_(std::move(socket)), timer_(io), timeout_(timeout) {}

  // The next request; whatever follows it stays in the buffer for the next call.
  ReadResult read_request();
  // Writes all of `bytes`; false on an error or when the time limit passed.
  bool write(std::string_view bytes);
  // Ends the connection without losing an answer just written: no more sending, then
  // what the client still sends is read and dropped for a short while before closing.
  void close_gently();

  // Called when the first bytes of a request are there; answering false ends the
  // connection as if the client had closed it.
  void on_arrival(std::function<bool()> hook) { on_arrival_ = std::move(hook); }

  Socket& socket() { return socket_; }

 private:
  template <class Start>
  boost::system::error_code run(Start start);

  boost::asio::io_context& io_;
  Socket socket_;
  boost::asio::steady_timer timer_;
  std::chrono::milliseconds timeout_;
  boost::beast::flat_buffer buffer_;
  std::size_t last_count_ = 0;  // bytes moved by the last operation run
  std::function<bool()> on_arrival_;
};

extern template class Connection<boost::asio::ip::tcp>;
extern template class Connection<boost::asio::local::stream_protocol>;

}  // namespace zelto_desktop_lib::mcp
