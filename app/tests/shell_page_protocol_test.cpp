/*
 * Checks how a path asked for by the page becomes an answer from the embedded asset table: the
 * entry chosen, its decompressed bytes, its MIME type and its policy header. Most tests use the
 * small hand-made table in Fixture, where each fallback and a damaged entry can be set up at will.
 * The last two read the table built into the application, so they fail if the front end was
 * embedded without its page or its scripts.
 */
#include "zelto_desktop_lib/shell/config.hpp"
#include "zelto_desktop_lib/shell/page_protocol.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zelto_desktop_lib::shell;

namespace {

// size goes in as the room in the buffer and comes out as the bytes written, hence the resize at
// the end. EXPECT_TRUE is used because the ASSERT macros return nothing and do not compile in a
// function with a result.
std::vector<std::uint8_t> brotli(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

const std::string kPage = "<!doctype html><title>젤토</title>";
// The run of spaces compresses to very little, so the output is far larger than its input and a
// buffer sized from the input would be too small. The closing mark shows that the end was not cut
// off.
const std::string kStyle = std::string("body{color:#123}") + std::string(100000, ' ') + "/*end*/";

// A small table in the generator's form: sorted keys, brotli values.
struct Fixture {
  // Members are initialised in the order they are declared, so the compressed bytes must stand
  // before assets, and assets before table. The table is a view of assets, so a Fixture should not
  // be copied.
  std::vector<std::uint8_t> page = brotli(kPage);
  std::vector<std::uint8_t> guide = brotli("<p>guide</p>");
  std::vector<std::uint8_t> docs = brotli("<p>docs</p>");
  std::vector<std::uint8_t> style = brotli(kStyle);
  // Bytes that do not decompress, for the test of the error path.
  std::vector<std::uint8_t> broken{0x1b, 0x03, 0x00, 0xff};
  // Keep the keys in ascending order when adding an entry, as in the generated table.
  std::vector<EmbeddedAsset> assets{
      {"/assets/broken-00000000.js", broken, {}},
      {"/assets/index-Ab_c-123.css", style, {}},
      {"/docs.html", docs, {}},
      {"/guide/index.html", guide, {}},
      {"/index.html", page, {}},
  };
  AssetTable table{assets, {}};
};

std::string text_of(const std::vector<std::uint8_t>& body) {
  return {body.begin(), body.end()};
}

}  // namespace

TEST(PageProtocol, MimeTypesByExtension) {
  // Case does not matter, as icon.SVG shows, and only a dot in the last part of the path starts an
  // extension: "/dir.d/README" has none and gets the general type.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html"},
      {"/assets/index-AbCd1234.js", "text/javascript"},
      {"/assets/index-AbCd1234.css", "text/css"},
      {"/assets/ibm-plex-sans-kr-latin-400-normal-AbCd1234.woff2", "font/woff2"},
      {"/assets/home-AbCd1234.webp", "image/webp"},
      {"/assets/icon.SVG", "image/svg+xml"},
      {"/assets/analyzer-AbCd1234.mjs", "text/javascript"},
      {"/clip.mp4", "video/mp4"},
      {"/song.flac", "audio/flac"},
      {"/README", "application/octet-stream"},
      {"/dir.d/README", "application/octet-stream"},
      {"/archive.xyz", "application/octet-stream"},
  };
  for (const auto& [key, mime] : cases) EXPECT_EQ(mime_type(key), mime) << key;
}

TEST(PageProtocol, SinglePageFallback) {
  Fixture f;
  // A missing script is answered with the page and not with an error, just like a route, and a
  // path without its leading slash is still found.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/docs", "/docs.html"},          // with ".html"
      {"/guide", "/guide/index.html"},  // with "/index.html"
      {"/guide/", "/guide/index.html"},
      {"/settings/ai", "/index.html"},  // a route of the page itself
      {"/assets/missing-12345678.js", "/index.html"},
      {"assets/index-Ab_c-123.css", "/assets/index-Ab_c-123.css"},
  };
  for (const auto& [path, key] : cases) {
    auto r = serve_page(f.table, path);
    ASSERT_TRUE(r) << path << ": " << r.error();
    // The key names the entry that answered, which makes a silent fallback visible.
    EXPECT_EQ(r->key, key) << path;
  }
}

TEST(PageProtocol, ServesDecompressedBytesIdentical) {
  Fixture f;
  auto css = serve_page(f.table, "/assets/index-Ab_c-123.css");
  ASSERT_TRUE(css);
  EXPECT_EQ(text_of(css->body), kStyle);
  EXPECT_EQ(css->mime, "text/css");
  auto page = serve_page(f.table, "/");
  ASSERT_TRUE(page);
  EXPECT_EQ(text_of(page->body), kPage);
}

TEST(PageProtocol, PolicyHeaderOnPagesOnly) {
  Fixture f;
  auto page = serve_page(f.table, "/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->csp, kCsp);
  // The line above would still pass after an edit to kCsp; the fixed length makes such a change
  // show up here.
  EXPECT_EQ(page->csp.size(), 258u);
  auto css = serve_page(f.table, "/assets/index-Ab_c-123.css");
  ASSERT_TRUE(css);
  EXPECT_TRUE(css->csp.empty());
}

// The script source starts with 'self', then come the hashes of the whole table and then those of
// the page.
TEST(PageProtocol, InlineScriptHashesBecomeAScriptSource) {
  Fixture f;
  const std::string_view page_hashes[] = {"sha256-AAAA"};
  const std::string_view global[] = {"sha256-GGGG"};
  EmbeddedAsset page{"/index.html", f.page, page_hashes};
  // The table views the local entry and arrays, so they must outlive it.
  AssetTable table{std::span<const EmbeddedAsset>(&page, 1), global};
  EXPECT_EQ(content_security_policy(table, page),
            std::string(kCsp) + "; script-src 'self' 'sha256-GGGG' 'sha256-AAAA'");
}

TEST(PageProtocol, BrokenAssetOrEmptyTableIsAnError) {
  Fixture f;
  auto broken = serve_page(f.table, "/assets/broken-00000000.js");
  ASSERT_FALSE(broken);
  // The error has to name the entry, so that a damaged asset can be found from the message.
  EXPECT_NE(broken.error().find("/assets/broken-00000000.js"), std::string::npos);
  // Without /index.html there is nothing to fall back on, so even the root fails.
  AssetTable empty{};
  EXPECT_FALSE(serve_page(empty, "/"));
}

TEST(PageProtocol, EmbeddedTableHasThePage) {
  const auto& table = embedded_assets();
  ASSERT_NE(table.find("/index.html"), nullptr);
  for (std::size_t i = 1; i < table.assets.size(); ++i) {
    // Strictly less-than also rules out the same key appearing twice.
    EXPECT_LT(table.assets[i - 1].key, table.assets[i].key);
  }
  auto page = serve_page(table, "/");
  ASSERT_TRUE(page) << page.error();
  EXPECT_NE(text_of(page->body).find("<title>젤토</title>"), std::string::npos);
}

// The music player loads its analysis worklet and its picture pack as scripts of the page's
// own origin, so the policy's script-src 'self' lets them run.
TEST(PageProtocol, ServesTheWorkletAndThePackAsScripts) {
  const auto& table = embedded_assets();
  // Counts the matches, since a loop that found none would otherwise pass without checking
  // anything.
  int found = 0;
  for (const auto& asset : table.assets) {
    const std::string_view key = asset.key;
    // The names end in a part that changes with the build, so they are matched by their
    // beginnings.
    if (!key.starts_with("/assets/vj-analyzer-") && !key.starts_with("/assets/_zelto-pack-")) {
      continue;
    }
    ++found;
    auto served = serve_page(table, key);
    ASSERT_TRUE(served) << served.error();
    // A failed lookup would return the page without an error, so success alone does not prove that
    // the script was found.
    EXPECT_EQ(served->key, key);
    // Browsers refuse to run a module or worklet that is served with a type other than JavaScript.
    EXPECT_EQ(served->mime, "text/javascript") << key;
    const std::string body = text_of(served->body);
    if (key.starts_with("/assets/vj-analyzer-")) {
      EXPECT_NE(body.find("registerProcessor('vj-analyzer'"), std::string::npos);
    } else {
      EXPECT_NE(body.find("theme-space"), std::string::npos);
    }
  }
  EXPECT_EQ(found, 2);
}
