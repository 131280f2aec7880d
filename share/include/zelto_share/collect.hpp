// The file list of a folder, as share_collect answers it and a new post carries it back.
#pragma once

#include <zelto_base/record.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_share::collect {

struct FileMeta {
  std::string path;  // relative to the folder, parts joined with "/"
  std::uint64_t bytes = 0;
  std::optional<std::string> hash;  // "blake3:" and 64 hex digits; none without a fingerprint
};

struct FolderMeta {
  std::string name;
  std::vector<FileMeta> files;
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;
  bool truncated = false;  // the folder had more files than the list may hold
  std::uint64_t skipped = 0;
};

inline constexpr std::size_t kMaxLeftOut = 50;

zelto_base::record::Result read_record(const zelto_base::json::Node& n, FileMeta& out);
// Also takes the six values as an array in member order.
zelto_base::record::Result read_record(const zelto_base::json::Node& n, FolderMeta& out);

void to_json(zelto_base::record::Json& j, const FileMeta& f);
void to_json(zelto_base::record::Json& j, const FolderMeta& f);

// ---- collecting a folder ----------------------------------------------------------

// One kept entry of a folder level.
struct Entry {
  std::string name;     // UTF-8, invalid sequences as U+FFFD
  std::string os_name;  // the file system's bytes
  std::uint64_t size = 0;
  bool is_dir = false;
};

struct Options {
  std::size_t max_files = 5000;
  bool include_hidden = false;
  bool hash = true;
  // Folder names never walked besides ".zelto-hold" and "_dead-links": the holding
  // folder's name in every language.
  std::vector<std::string> hold_names;
  // Devices (major, minor) never walked into: virtual file systems. Empty: none.
  std::function<bool(std::uint32_t, std::uint32_t)> fenced;
};

struct Progress {
  std::uint64_t files = 0;
  std::uint64_t bytes_hashed = 0;
  std::uint64_t total_bytes = 0;
};

// Answers whether the collection may go on.
using Hook = std::function<bool(const Progress&)>;

// The display name of a folder: its last name, else the whole path without trailing
// separators ("/" when nothing is left).
std::string folder_name(const std::filesystem::path& path);

// The kept entries of the open folder `dir_fd`, in (lower-cased name, name) order; every
// entry left out adds one to `skipped`, and the names of those left out because the
// service refuses them also go to `refused` when given. Errors are errno values of
// listing the folder.
std::expected<std::vector<Entry>, int> read_sorted(int dir_fd, const Options& options,
                                                   std::uint64_t& skipped,
                                                   std::vector<std::string>* refused = nullptr);

struct Hashed {
  std::string hash;  // "blake3:" and 64 hex digits
  std::uint64_t bytes = 0;
};

// The digest of the regular file `rel` beneath the open folder `root_fd`, opened without
// following any link and without blocking, so a file swapped for a link or a FIFO gives
// no digest. `on_read` gets the size of every part read, one call at a time; false
// cancels (operation_canceled).
std::expected<Hashed, std::error_code> hash_file(int root_fd, std::string_view rel,
                                                 const std::function<bool(std::uint64_t)>& on_read);

// Why a collection ended without a list.
struct CollectError {
  bool cancelled = false;
  std::string text;  // the I/O error's text, or "폴더가 아니다"
};

// The file list of `root`: walked depth first in sorted order, then hashed, several files
// and the parts of a large one at once, at the calling thread's disk priority. Files and
// folders left out because the service would refuse their names (or a path that long)
// count in `skipped`; the first kMaxLeftOut of their relative paths go to `left_out`
// when given, for the user to see.
std::expected<FolderMeta, CollectError> collect(const std::filesystem::path& root,
                                                const Options& options, const Hook& hook,
                                                std::vector<std::string>* left_out = nullptr);

}  // namespace zelto_share::collect
