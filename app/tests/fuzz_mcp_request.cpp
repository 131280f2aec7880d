// Bytes from a client, read as requests one after another until the reader stops: it
// must end with an answer kind for every input, never crash or hang.
#include "zelto_desktop_lib/mcp/request_reader.hpp"

#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/write.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace asio = boost::asio;
  using Local = asio::local::stream_protocol;
  asio::io_context io;
  Local::socket client(io);
  Local::socket server(io);
  asio::local::connect_pair(client, server);
  // Inputs are far smaller than the socket buffer, so all of it is written at once.
  asio::write(client, asio::buffer(data, size));
  client.shutdown(asio::socket_base::shutdown_send);
  zelto_desktop_lib::mcp::Connection<Local> conn(io, std::move(server), std::chrono::seconds(5));
  for (int i = 0; i < 64; ++i) {
    auto got = conn.read_request();
    if (got.kind != zelto_desktop_lib::mcp::ReadResult::Kind::request) break;
  }
  return 0;
}
