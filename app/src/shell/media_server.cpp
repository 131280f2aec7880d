/*
 * Serves local media files to the page over HTTP on the loopback interface. start() makes a token,
 * binds a port and runs the server on its own thread. Each GET then goes through media_path_of,
 * which checks host and token and extracts the file path, and through serve_asset, which applies
 * the allow list. The body is read from the open file piece by piece as the client takes it. The
 * destructor stops the server before its state goes away.
 */
#include "zelto_desktop_lib/shell/media_server.hpp"

#include "zelto_desktop_lib/shell/bridge.hpp"
#include "zelto_desktop_lib/shell/config.hpp"

#include <httplib.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace zelto_desktop_lib::shell {

namespace {

constexpr std::string_view kAbsolutePrefix = "http://asset.localhost/";
constexpr std::size_t kChunk = 256 * 1024;

}  // namespace

// Returns the file path in a request target, or nothing when host, token or form is wrong. With
// token "T", the target "/T/srv/a.mp4" loses its first slash, "T" is compared with the token, and
// "/srv/a.mp4" is returned. Percent escapes are left as they are.
std::optional<std::string> media_path_of(std::string_view target, std::string_view host,
                                         std::string_view token) {
  // A proxy is sent the absolute form; a direct request names the host in its header.
  if (target.starts_with("http://")) {
    target.remove_prefix(7);
    const auto end = target.find('/');
    if (end == std::string_view::npos) return std::nullopt;
    host = target.substr(0, end);
    target.remove_prefix(end);
  }
  if ((host != kMediaHost && host != std::string(kMediaHost) + ":80") || !target.starts_with('/')) {
    return std::nullopt;
  }
  target.remove_prefix(1);
  const auto slash = target.find('/');
  if (slash == std::string_view::npos || !same_key(target.substr(0, slash), token)) {
    return std::nullopt;
  }
  std::string_view path = target.substr(slash);
  // A query or fragment is no part of a file's name.
  if (path.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

struct MediaServer::Impl {
  AssetAllows allows;
  std::string token;
  httplib::Server server;
  int port = 0;
  std::thread thread;

  void serve(const httplib::Request& req, httplib::Response& res) const {
    const auto path = media_path_of(req.target, req.get_header_value("Host"), token);
    if (!path) {
      res.status = 403;
      return;
    }
    // The whole file is checked and opened here; the server answers a Range from it.
    auto asset = std::make_shared<AssetResponse>(serve_asset(allows, *path, ""));
    if (asset->status != 200) {
      res.status = asset->status;
      return;
    }
    res.set_header("Cache-Control", "no-store");
    // As the asset protocol: the page may read the samples (Web Audio analyses the music).
    res.set_header("Access-Control-Allow-Origin", std::string(kPageOrigin));
    res.set_header("Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length");
    const std::uint64_t size = asset->file_size;
    // The server calls the provider again until the promised length is sent. For 600 KiB the
    // pieces are at most 256, 256 and 88 KiB. pread takes the offset from the call, so no file
    // position has to be kept between calls.
    res.set_content_provider(
        static_cast<std::size_t>(size), asset->mime,
        [asset](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          std::vector<char> buf(std::min(length, kChunk));
          const ssize_t n =
              ::pread(asset->fd.get(), buf.data(), buf.size(), static_cast<off_t>(offset));
          // Nothing was written, so the server asks again for the same offset.
          if (n < 0 && errno == EINTR) return true;
          if (n <= 0) return false;  // the file shrank or went away
          return sink.write(buf.data(), static_cast<std::size_t>(n));
        });
  }
};

MediaServer::MediaServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MediaServer::~MediaServer() {
  // stop() makes the listening call return. The thread uses impl_ through a raw pointer, so it
  // must be joined before impl_ is destroyed.
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::expected<std::unique_ptr<MediaServer>, std::string> MediaServer::start(AssetAllows allows) {
  auto impl = std::make_unique<Impl>();
  impl->allows = std::move(allows);
  impl->token = make_invocation_key();
  // The pointer stays valid when the unique_ptr is moved, because the Impl itself does not move on
  // the heap.
  Impl* raw = impl.get();
  auto handler = [raw](const httplib::Request& req, httplib::Response& res) {
    raw->serve(req, res);
  };
  impl->server.Get(".*", handler);
  // Binding happens before the thread starts, so the port is known and a failure can be returned
  // to the caller while there is no thread to stop.
  impl->port = impl->server.bind_to_any_port("127.0.0.1");
  if (impl->port <= 0) return std::unexpected(std::string("no loopback port for media"));
  impl->thread = std::thread([raw] { raw->server.listen_after_bind(); });
  return std::unique_ptr<MediaServer>(new MediaServer(std::move(impl)));
}

std::uint16_t MediaServer::port() const {
  return static_cast<std::uint16_t>(impl_->port);
}

std::string MediaServer::proxy_uri() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

// Has no slash at the end, since an absolute file path brings its own: the prefix followed by
// "/srv/a.mp4" is a complete address.
std::string MediaServer::url_prefix() const {
  return std::string(kAbsolutePrefix) + impl_->token;
}

}  // namespace zelto_desktop_lib::shell
