// The page protocol: the front end embedded at build time as brotli-compressed assets,
// served with its MIME type and, for pages, the content security policy.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::shell {

struct EmbeddedAsset {
  std::string_view key;                          // "/index.html", "/assets/index-AbCd1234.js"
  std::span<const std::uint8_t> brotli;          // the file's bytes, brotli-compressed
  std::span<const std::string_view> csp_hashes;  // "sha256-…" of the page's inline scripts
};

// The build-time table; `assets` is sorted by key.
struct AssetTable {
  std::span<const EmbeddedAsset> assets;
  std::span<const std::string_view> global_csp_hashes;

  const EmbeddedAsset* find(std::string_view key) const;
};

// The table made from the built front end (or the placeholder page when there is none).
const AssetTable& embedded_assets();
// The application's icons; "/32x32.png" is the window's and the tray's.
const AssetTable& window_icons();

// An asset's bytes, decompressed.
std::expected<std::vector<std::uint8_t>, std::string> asset_bytes(const EmbeddedAsset& asset);

struct PageResponse {
  std::string key;  // the asset actually served
  std::string mime;
  std::string csp;  // empty for anything but an HTML page
  std::vector<std::uint8_t> body;
};

// The MIME type by the extension of a key or file name; "application/octet-stream" when
// the extension is unknown.
std::string_view mime_type(std::string_view name);

// The policy of a page: the fixed policy, extended with the global and the page's source
// hashes as a script-src when there are any.
std::string content_security_policy(const AssetTable& table, const EmbeddedAsset& page);

// Serves a request path (without query or fragment). A path that names no asset is tried
// with ".html" and "/index.html" appended, and then answered with "/index.html".
std::expected<PageResponse, std::string> serve_page(const AssetTable& table, std::string_view path);

}  // namespace zelto_desktop_lib::shell
