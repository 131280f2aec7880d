// The one interrupted scan kept on disk so that it resumes after a restart: the file
// "partial.scan" in the "scan-cache" folder of the data directory.
//
// Layout: "ZLTP", started_at (u64 little-endian, seconds since 1970), the key length K
// (u32 little-endian), the root's cache key (K bytes of UTF-8), then the scan's kind 'S' store
// as one raw deflate stream. The header is not compressed, so a caller can tell whose scan it
// is without inflating it.
#pragma once

#include "zelto_scan/tree.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zelto_desktop_lib::cache {

inline constexpr std::string_view kPartialMagic = "ZLTP";
inline constexpr std::string_view kCacheFolder = "scan-cache";
inline constexpr std::string_view kPartialFile = "partial.scan";
inline constexpr std::string_view kPartialTemp = "partial.tmp";
// A partial scan larger than this is not read (it would inflate past the store's limit).
inline constexpr std::size_t kMaxPartialBytes = std::size_t{1} << 30;

// DATA/scan-cache/partial.scan
std::filesystem::path partial_path(const std::filesystem::path& data_dir);

struct PartialHeader {
  std::string key;
  std::uint64_t started_at = 0;
  std::string_view rest;  // the deflated store, inside the parsed buffer
};

// Valid only with at least 16 bytes, the magic, 16 + K within the buffer and a UTF-8 key.
std::optional<PartialHeader> read_partial_header(std::string_view bytes);

struct PartialScan {
  zelto_scan::TreeScan scan;
  std::uint64_t started_at = 0;
};

// Replaces the file: written to "partial.tmp", synced, then renamed over "partial.scan".
// Creates the cache folder when missing.
std::expected<void, std::error_code> save_partial(const std::filesystem::path& data_dir,
                                                  const zelto_scan::TreeScan& scan,
                                                  std::uint64_t started_at);

// The saved scan. An unreadable file (missing included) gives none and stays; a damaged one,
// or one whose scan is of another root than its header names, gives none and is moved aside to
// "partial.scan.bad" (replacing an older one; deleted if even that fails).
std::optional<PartialScan> load_partial(const std::filesystem::path& data_dir);

// The key of the saved scan's root, read from the header alone; never deletes the file.
std::optional<std::string> partial_root(const std::filesystem::path& data_dir);

// Deletes the file; a missing file or a failure is ignored.
void drop_partial(const std::filesystem::path& data_dir);

}  // namespace zelto_desktop_lib::cache
