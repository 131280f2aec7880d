/*
 * Turns a request path into a response from the assets embedded in the program. serve_page looks
 * for a matching key in the sorted table, unpacks the brotli data and adds the MIME type, and for
 * HTML also a content security policy. Failures come back as text in the expected result and are
 * passed up with the asset's key in front.
 */
#include "zelto_desktop_lib/shell/page_protocol.hpp"

#include "zelto_desktop_lib/shell/config.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace zelto_desktop_lib::shell {

// Binary search, so the table must be sorted by key in ascending byte order; otherwise existing
// assets can be missed. lower_bound gives the first key that is not smaller, which may be a
// different one, hence the comparison afterwards.
const EmbeddedAsset* AssetTable::find(std::string_view key) const {
  auto it = std::lower_bound(assets.begin(), assets.end(), key,
                             [](const EmbeddedAsset& a, std::string_view k) { return a.key < k; });
  if (it == assets.end() || it->key != key) return nullptr;
  return &*it;
}

// Chooses by the last extension of the last path part, ignoring ASCII case: "a/Photo.JPG" gives
// "jpg" and image/jpeg. In "v1.2/README" the dot belongs to the folder, so the general binary type
// is returned.
std::string_view mime_type(std::string_view name) {
  // The size must equal the number of entries. A larger one would add empty pairs, and a name
  // ending in a dot would then match one and get an empty type.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 38> kTypes{{
      {"html", "text/html"},       {"htm", "text/html"},         {"js", "text/javascript"},
      {"mjs", "text/javascript"},  {"css", "text/css"},          {"json", "application/json"},
      {"map", "application/json"}, {"wasm", "application/wasm"}, {"svg", "image/svg+xml"},
      {"png", "image/png"},        {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},        {"webp", "image/webp"},       {"avif", "image/avif"},
      {"bmp", "image/bmp"},        {"ico", "image/x-icon"},      {"woff2", "font/woff2"},
      {"woff", "font/woff"},       {"ttf", "font/ttf"},          {"otf", "font/otf"},
      {"txt", "text/plain"},       {"md", "text/markdown"},      {"ftl", "text/plain"},
      {"srt", "text/plain"},       {"vtt", "text/vtt"},          {"mp4", "video/mp4"},
      {"m4v", "video/mp4"},        {"webm", "video/webm"},       {"mov", "video/quicktime"},
      {"mkv", "video/x-matroska"}, {"mp3", "audio/mpeg"},        {"m4a", "audio/mp4"},
      {"flac", "audio/flac"},      {"ogg", "audio/ogg"},         {"opus", "audio/ogg"},
      {"wav", "audio/wav"},        {"pdf", "application/pdf"},
  }};
  const auto slash = name.find_last_of('/');
  const auto base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const auto dot = base.find_last_of('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(base.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  return "application/octet-stream";
}

std::string content_security_policy(const AssetTable& table, const EmbeddedAsset& page) {
  std::string csp(kCsp);
  if (table.global_csp_hashes.empty() && page.csp_hashes.empty()) return csp;
  // Added only when there are hashes to allow. Browsers use the first of two equal directives, so
  // this has effect only while kCsp has no script-src of its own.
  csp += "; script-src 'self'";
  for (auto h : table.global_csp_hashes) csp += " '" + std::string(h) + "'";
  for (auto h : page.csp_hashes) csp += " '" + std::string(h) + "'";
  return csp;
}

namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

// Unpacks a whole stream through a 64 KiB buffer. An output of 150 KiB arrives in rounds of 64, 64
// and 22 KiB, while avail_in and next_in keep the position in the input between rounds.
std::expected<std::vector<std::uint8_t>, std::string> decompress(std::span<const std::uint8_t> in) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::unexpected(std::string("cannot start the brotli decoder"));
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  std::size_t avail_in = in.size();
  const std::uint8_t* next_in = in.data();
  for (;;) {
    std::size_t avail_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const auto r = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out,
                                                 &next_out, nullptr);
    out.insert(out.end(), chunk.data(), next_out);
    if (r == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // All input was offered from the start, so a wish for more means that the stream ends too
    // early. Empty input ends here too.
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
      return std::unexpected(std::string("truncated brotli stream"));
    }
    return std::unexpected(std::string("corrupt brotli stream: ") +
                           BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
  }
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> asset_bytes(const EmbeddedAsset& asset) {
  auto body = decompress(asset.brotli);
  if (!body) return std::unexpected(std::string(asset.key) + ": " + body.error());
  return body;
}

// Tries the key itself, then with ".html", then as a folder, and last the main page. "docs"
// becomes "/docs", "/docs.html", "/docs/index.html" and "/index.html" in turn, so an unknown path
// still shows the app and is not an error.
std::expected<PageResponse, std::string> serve_page(const AssetTable& table,
                                                    std::string_view path) {
  std::string key =
      path.empty() || path.front() != '/' ? "/" + std::string(path) : std::string(path);
  const EmbeddedAsset* asset = table.find(key);
  if (asset == nullptr) asset = table.find(key + ".html");
  if (asset == nullptr) {
    // key holds at least "/", so back() is valid even for an empty path.
    asset = table.find(key.back() == '/' ? key + "index.html" : key + "/index.html");
  }
  if (asset == nullptr) asset = table.find("/index.html");
  if (asset == nullptr) return std::unexpected("no asset for " + key + " and no /index.html");

  auto body = asset_bytes(*asset);
  if (!body) return std::unexpected(body.error());
  PageResponse r;
  r.key = asset->key;
  // The type follows the asset found, not the path asked for: "/docs" answered by "/docs.html" is
  // text/html and gets a policy.
  r.mime = mime_type(asset->key);
  if (r.mime == "text/html") r.csp = content_security_policy(table, *asset);
  r.body = std::move(*body);
  return r;
}

}  // namespace zelto_desktop_lib::shell
