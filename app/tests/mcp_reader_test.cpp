// Reading requests off a connection: what Beast's parser accepts, what it refuses, and the
// time limit of a read.
#include "zelto_desktop_lib/mcp/request_reader.hpp"

#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <thread>

namespace {

namespace mcp = zelto_desktop_lib::mcp;
namespace asio = boost::asio;
using Local = asio::local::stream_protocol;
using Kind = mcp::ReadResult::Kind;

// A connection over a socket pair whose client side has sent `bytes` (and closed when asked).
struct Pair {
  // Declared first because both sockets are built on it, and so destroyed last.
  asio::io_context io;
  Local::socket client{io};
  std::unique_ptr<mcp::Connection<Local>> server;

  explicit Pair(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    Local::socket s(io);
    asio::local::connect_pair(client, s);
    // The connection takes over the server end; the client end stays here for the test to write to
    // and read from.
    server = std::make_unique<mcp::Connection<Local>>(io, std::move(s), timeout);
  }
  void send(const std::string& bytes, bool close) {
    asio::write(client, asio::buffer(bytes));
    // Closes the sending direction alone, so the client could still receive an answer.
    if (close) client.shutdown(asio::socket_base::shutdown_send);
  }
};

// Extra headers must each end with their own line break, since the length field follows directly.
std::string request(const std::string& headers, const std::string& body) {
  return "POST /mcp HTTP/1.1\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

TEST(McpReader, WhatIsReadAndWhatIsRefused) {
  const std::string head_of = [] {
    // A head of exactly 16384 bytes: request line, one padding field, and its line ends.
    const std::string start = "POST /mcp HTTP/1.1\r\nX-Pad: ";
    // The 2 leaves room for the final line break. With a limit of 16384 and 27 bytes in the start,
    // that makes 16355 padding letters. The empty line that ends the head is added by the cases
    // and is not counted.
    return start + std::string(mcp::kHeadLimit - start.size() - 2, 'a') + "\r\n";
  }();
  // Sizes sit right at the limits: the long request line is 6 + 16370 + 9 = 16385 bytes, and the
  // chunk size 100001 is hexadecimal for 1 MiB plus one. Ending before a request has begun counts
  // as closed, ending inside one as bad.
  const struct {
    const char* name;
    std::string bytes;
    Kind kind;
    std::string body;
  } cases[] = {
      {"plain", request("", "{}"), Kind::request, "{}"},
      {"nothing at all", "", Kind::closed, ""},
      {"end inside the head", "POST /mcp HTTP/1.1\r\nHost: x", Kind::bad, ""},
      {"end inside the body", "POST /mcp HTTP/1.1\r\nContent-Length: 10\r\n\r\n{}", Kind::bad, ""},
      {"chunked",
       "POST /mcp HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2;x=1\r\n{}\r\n0\r\n\r\n",
       Kind::request, "{}"},
      {"bad chunk size",
       "POST /mcp HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n", Kind::bad,
       ""},
      {"head of 16384 bytes", head_of + "\r\n", Kind::request, ""},
      {"head of 16385 bytes", head_of.substr(0, head_of.size() - 2) + "a\r\n\r\n", Kind::too_large,
       ""},
      {"request line of 16385 bytes", "POST /" + std::string(16370, 'm') + " HTTP/1.1\r\n\r\n",
       Kind::too_large, ""},
      {"body of 1 MiB", request("", std::string(mcp::kBodyLimit, ' ')), Kind::request,
       std::string(mcp::kBodyLimit, ' ')},
      {"body above 1 MiB", request("", std::string(mcp::kBodyLimit + 1, ' ')), Kind::too_large, ""},
      {"chunks above 1 MiB",
       "POST /mcp HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n100001\r\n" +
           std::string(0x100001, ' ') + "\r\n0\r\n\r\n",
       Kind::too_large, ""},
      {"head not UTF-8", request("X-Name: \xff\xfe\r\n", "{}"), Kind::bad, ""},
      {"gzip alone: by its length",
       "POST /mcp HTTP/1.1\r\nTransfer-Encoding: gzip\r\nContent-Length: 2\r\n\r\n{}",
       Kind::request, "{}"},
      {"empty lines first", "\r\n\r\n" + request("", "{}"), Kind::request, "{}"},
      {"only empty lines", "\r\n\n", Kind::closed, ""},
      // Framing the parser refuses: a "+" length, a field line without ":".
      {"plus length", "POST /mcp HTTP/1.1\r\nContent-Length: +2\r\n\r\n{}", Kind::bad, ""},
      {"line without colon", "POST /mcp HTTP/1.1\r\nno colon here\r\nContent-Length: 0\r\n\r\n",
       Kind::bad, ""},
  };
  for (const auto& c : cases) {
    Pair p;
    // Sends from a second thread: a body of 1 MiB can exceed what the socket buffers hold, and the
    // write would then block with nobody reading.
    std::thread sender([&] { p.send(c.bytes, true); });
    const auto got = p.server->read_request();
    EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.kind)) << c.name;
    if (got.kind == Kind::request) {
      EXPECT_EQ(got.request.body(), c.body) << c.name;
    }
    // Comes before the join, because after a refusal the sender may still be blocked on unread
    // bytes, and waiting for it first could hang.
    p.server->close_gently();
    sender.join();
  }
}

TEST(McpReader, RequestsFollowOneAnotherOnOneConnection) {
  Pair p;
  // Both requests arrive in one piece, with a stray empty line between them. The first read must
  // keep the bytes beyond its own body for the second.
  p.send(request("", "[1]") + "\r\n" + request("Connection: close\r\n", "[2]"), true);
  EXPECT_EQ(p.server->read_request().request.body(), "[1]");
  const auto second = p.server->read_request();
  EXPECT_EQ(static_cast<int>(second.kind), static_cast<int>(Kind::request));
  EXPECT_EQ(second.request.body(), "[2]");
  // The stream ends exactly between two requests, so this is a normal close and not an error.
  EXPECT_EQ(static_cast<int>(p.server->read_request().kind), static_cast<int>(Kind::closed));
}

TEST(McpReader, ContinueIsSentAfterTheHead) {
  Pair p;
  p.send("POST /mcp HTTP/1.1\r\nExpect: 100-Continue\r\nContent-Length: 2\r\n\r\n", false);
  // Needs its own thread: the read waits for the body, which is not sent until the interim answer
  // has been seen here.
  std::thread reader([&] { EXPECT_EQ(p.server->read_request().request.body(), "{}"); });
  std::string interim(mcp::kContinue.size(), '\0');
  // Blocks until the whole interim answer has arrived, so the body cannot overtake it.
  asio::read(p.client, asio::buffer(interim));
  EXPECT_EQ(interim, mcp::kContinue);
  p.send("{}", true);
  reader.join();
}

TEST(McpReader, AnIdleReadEndsAtTheTimeLimit) {
  Pair p(std::chrono::milliseconds(200));
  // The head is unfinished and the connection stays open, so neither more data nor an end of
  // stream can finish the read.
  p.send("POST /mcp HTTP/1.1\r\n", false);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(static_cast<int>(p.server->read_request().kind), static_cast<int>(Kind::bad));
  // A lower bound only: it shows that the read waited for the limit and did not fail at once, and
  // a slow machine cannot break it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  // The connection still takes the answer.
  EXPECT_TRUE(p.server->write("HTTP/1.1 400 Bad Request\r\n\r\n"));
}

}  // namespace
