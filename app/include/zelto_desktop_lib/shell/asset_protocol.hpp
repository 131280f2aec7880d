// The asset protocol: the user's local files reach the page only inside the folders and
// files granted at run time, with byte ranges so that media can seek.
#pragma once

#include <zelto_base/unique_fd.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::shell {

// Whether a fully resolved path (no symbolic links, no "." or "..") lies inside one of the
// run-time grants, which start empty at every launch and grow as commands grant folders.
using AssetAllows = std::function<bool(const std::filesystem::path& resolved)>;

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t length = 0;
};

enum class RangeProblem : std::uint8_t { unsatisfiable };

// Reads a Range header for a file of `size` bytes. None when the header is absent or not a
// byte range (the whole file is served); only the first range of a list is honoured.
std::expected<std::optional<ByteRange>, RangeProblem> parse_range(std::string_view header,
                                                                  std::uint64_t size);

// The path of an asset URL's path part ("/home/u/a%20b.jpg"), percent-decoded.
std::optional<std::string> asset_path_of(std::string_view url_path);

// Open ranges are answered in pieces of at most this many bytes.
inline constexpr std::uint64_t kMaxRangeBytes = 8ull << 20;

struct AssetResponse {
  int status = 200;  // 200, 206, 403, 404, 416
  std::string mime;
  std::uint64_t file_size = 0;
  ByteRange range;            // the bytes of the file in the body
  std::string content_range;  // 206 and 416 only
  zelto_base::UniqueFd fd;    // open on the file for 200 and 206
  std::string reason;         // why a request was refused
};

// Resolves the path (symbolic links and "..") before it is compared with the grants, and
// serves regular files only (a FIFO, socket or device is refused without being waited on).
// It touches the disk, which may be slow or a network folder: never call it on the main
// thread.
AssetResponse serve_asset(const AssetAllows& allows, std::string_view url_path,
                          std::string_view range_header);

// Reads the response's bytes (the range of a 206 reply).
std::expected<std::vector<std::uint8_t>, std::string> read_range(const AssetResponse& response);

}  // namespace zelto_desktop_lib::shell
