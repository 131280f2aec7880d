// The media server as the web view meets it through its proxy: granted files with byte
// ranges, nothing for another token, another host or a file outside the grants.
#include "zelto_desktop_lib/shell/media_server.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using zelto_desktop_lib::shell::media_path_of;
using zelto_desktop_lib::shell::MediaServer;

// A target comes in two forms. A proxy request holds the full address, so the host argument may be
// empty; a plain request holds just the path, and the host argument must then name the media host.
TEST(MediaServer, TargetsOfTheLaunchsTokenOnly) {
  const std::string t = "0123456789abcdef0123456789abcdef";
  const std::string host = "asset.localhost";
  EXPECT_EQ(media_path_of("http://asset.localhost/" + t + "/home/u/a%20b.webm", "", t),
            "/home/u/a%20b.webm");
  // The path is returned still encoded. Decoding it here as well as when the file is served would
  // turn a name holding a literal percent sign into another name.
  EXPECT_EQ(media_path_of("http://asset.localhost/" + t + "/%2Fhome%2Fu", "", t), "/%2Fhome%2Fu");
  // Port 80 is the default for http, so naming it changes nothing, while 8080 below is a different
  // origin.
  EXPECT_EQ(media_path_of("http://asset.localhost:80/" + t + "/a.webm", "", t), "/a.webm");
  EXPECT_EQ(media_path_of("/" + t + "/home/u/a.webm", host, t), "/home/u/a.webm");
  struct Bad {
    std::string target, host;
  };
  // In a full address the host inside it decides: the example.com entry is turned down although
  // the host argument is right.
  for (const auto& [target, h] : std::vector<Bad>{
           {"http://asset.localhost/" + t.substr(1) + "x/home/u/a.webm", ""},  // another token
           {"http://asset.localhost/" + t, ""},                                // no path
           {"http://example.com/" + t + "/home/u/a.webm", host},               // another host
           {"http://asset.localhost.example.com/" + t + "/a", ""},
           {"http://asset.localhost:8080/" + t + "/a", ""},
           {"/" + t + "/home/u/a.webm", "example.com"},
           {"/" + t + "/home/u/a.webm", ""},
           {"http://asset.localhost/" + t + "/a.webm?x=1", ""},
           {"/" + t + "/a.webm", host + "x"},
       }) {
    EXPECT_EQ(media_path_of(target, h, t), std::nullopt) << target << " " << h;
  }
  // An empty token has to fail outright, or a server without one would answer requests that carry
  // no proof of knowing it.
  EXPECT_EQ(media_path_of("/" + t + "/a", host, ""), std::nullopt) << "an empty token";
}

TEST(MediaServer, ServesGrantedFilesWithRanges) {
  char tmpl[] = "/tmp/zelto-media-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path granted = fs::path(tmpl) / "granted";
  fs::create_directories(granted);
  std::ofstream(granted / "clip.webm", std::ios::binary) << "0123456789";
  std::ofstream(fs::path(tmpl) / "secret.txt") << "no";
  // The slash at the end keeps out siblings whose names merely begin with "granted". The check
  // compares text, so the "/../secret.txt" request below gets its 403 only if the path is resolved
  // before this is called.
  auto server = MediaServer::start(
      [&](const fs::path& p) { return p.native().starts_with(granted.native() + "/"); });
  ASSERT_TRUE(server) << server.error();

  httplib::Client client("asset.localhost", 80);
  // The client asks for asset.localhost but connects to the local port, so the name need not
  // resolve and the request line carries the full address, as in the web view.
  client.set_proxy("127.0.0.1", (*server)->port());
  const std::string prefix = (*server)->url_prefix();
  ASSERT_TRUE(prefix.starts_with("http://asset.localhost/"));
  // Removing the origin leaves the slash and the token, because Get takes a path and the client
  // adds the host itself.
  const std::string token_path = prefix.substr(std::string("http://asset.localhost").size());

  auto whole = client.Get(token_path + granted.string() + "/clip.webm");
  // Tests that an answer arrived at all; without one there is no status to read.
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, "0123456789");
  EXPECT_EQ(whole->get_header_value("Content-Type"), "video/webm");
  // The page's origin alone may read the bytes, as through the asset protocol.
  EXPECT_EQ(whole->get_header_value("Access-Control-Allow-Origin"), "zelto://localhost");

  auto part = client.Get(token_path + granted.string() + "/clip.webm", {{"Range", "bytes=2-5"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, "2345");
  EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 2-5/10");

  struct Refused {
    std::string path;
    int status;
  };
  for (const auto& [path, status] : std::vector<Refused>{
           {token_path + std::string(tmpl) + "/secret.txt", 403},
           {token_path + granted.string() + "/../secret.txt", 403},
           {token_path + granted.string() + "/missing.webm", 404},
           {"/" + std::string(32, '0') + granted.string() + "/clip.webm", 403},
       }) {
    auto r = client.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, status) << path;
    // The body stays empty, so a refusal gives away nothing but its status.
    EXPECT_TRUE(r->body.empty()) << path;
  }
  // The arrow passes through the expected to the smart pointer, so this destroys the server. It
  // happens before the folder it serves from is deleted.
  server->reset();
  fs::remove_all(tmpl);
}

}  // namespace
