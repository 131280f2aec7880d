// Granted local files for the page's media elements. WebKitGTK's media player reads only
// http(s) and blob addresses, never the asset protocol, so the same files, under the same
// grants and checks, are also served at http://asset.localhost/<token>/<path>. The web view
// reaches that address through a proxy on the loopback interface; the launch's random token
// keeps every other local program out.
#pragma once

#include "zelto_desktop_lib/shell/asset_protocol.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::shell {

inline constexpr std::string_view kMediaHost = "asset.localhost";

// The asset path part ("/home/u/a%20b.webm") of a request for the launch's token: a proxy
// is sent the absolute form ("http://asset.localhost/<token>/home/u/a%20b.webm"), a direct
// request the path with the host in its header. None for another host or token, or a
// malformed target.
std::optional<std::string> media_path_of(std::string_view target, std::string_view host,
                                         std::string_view token);

class MediaServer {
 public:
  // Listens on 127.0.0.1 at a free port, with a token made for this launch.
  static std::expected<std::unique_ptr<MediaServer>, std::string> start(AssetAllows allows);
  ~MediaServer();
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  std::uint16_t port() const;
  // The web view's proxy for http: "http://127.0.0.1:<port>".
  std::string proxy_uri() const;
  // What the page puts before a file's path: "http://asset.localhost/<token>".
  std::string url_prefix() const;

  struct Impl;

 private:
  explicit MediaServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zelto_desktop_lib::shell
