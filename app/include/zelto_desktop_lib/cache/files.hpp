// What lies in the "scan-cache" folder of the data directory: "index.json", one view file
// "H.json" per cached root, the "trees" folder of stored node lists "H-T.tree", and
// "partial.scan". H is the FNV-1a hash of the root's cache key in 16 hex digits, T the
// scan time in seconds.
//
// Every file is reached through a descriptor of the cache folder opened without following
// a link, and names are checked against their pattern first, so that neither a hostile
// index nor a link planted in the folder makes the cache touch anything outside it.
#pragma once

#include <zelto_base/unique_fd.hpp>
#include <zelto_scan/tree.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zelto_desktop_lib::cache {

inline constexpr std::string_view kIndexFile = "index.json";
inline constexpr std::string_view kTreesFolder = "trees";

// Read caps, far above what the cache's own limits let it write.
inline constexpr std::size_t kMaxIndexBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxViewBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxTreeBytes = std::size_t{1} << 30;

// True when `a` is `b` or lies inside it; only '/' separates.
bool under(std::string_view a, std::string_view b);

// FNV-1a, 64 bits, over the key's bytes.
std::uint64_t fnv1a(std::string_view key);

std::string view_file_name(std::string_view key);                            // "{:016x}.json"
std::string tree_file_name(std::string_view key, std::uint64_t scanned_at);  // "{:016x}-{}.tree"

// The only names the cache opens or deletes on behalf of its index.
bool is_view_file_name(std::string_view name);
bool is_tree_file_name(std::string_view name);

// A folder of the cache, held open. Opening refuses a link in place of the folder.
class Folder {
 public:
  // The cache folder itself; with `create`, made first (0700) when missing.
  static std::optional<Folder> open(const std::filesystem::path& dir, bool create);
  // A sub-folder such as "trees", relative to this one, never through a link.
  std::optional<Folder> sub(std::string_view name, bool create) const;

  int fd() const { return fd_.get(); }

  // A regular file of this folder of at most `cap` bytes; a link, FIFO or device in its
  // place is refused (zelto_base::file_read).
  std::expected<std::string, std::error_code> read(std::string_view name, std::size_t cap) const;
  // Replaced whole: temporary file, sync, rename, folder sync.
  std::expected<void, std::error_code> write_atomic(std::string_view name,
                                                    std::string_view bytes) const;
  // Renames an entry inside this folder.
  std::expected<void, std::error_code> rename(std::string_view from, std::string_view to) const;
  // Deletes one entry of this folder (a link itself, never its target); errors ignored.
  void remove(std::string_view name) const;
  // The names in the folder, "." and ".." left out; empty when it cannot be listed.
  std::vector<std::string> names() const;

 private:
  explicit Folder(zelto_base::UniqueFd fd) : fd_(std::move(fd)) {}
  zelto_base::UniqueFd fd_;
};

// Writes `name` through the temporary name with the extension "tmp" (H-T.tree through
// H-T.tmp) inside `folder`, then renames it over the target. The temporary file may
// remain when the write fails.
std::expected<void, std::error_code> write_temp(const Folder& folder, std::string_view name,
                                                std::string_view bytes);

// Deletes every file of the cache folder whose extension is "json": the view files and
// "index.json". Failures are ignored.
void remove_views(const std::filesystem::path& dir);

// Deletes the view files, the "trees" folder with what is in it and, when asked,
// "partial.scan". Failures are ignored; the in-memory cache is the caller's.
void clear_files(const std::filesystem::path& dir, bool with_partial = true);

// Why a tree file gave no node list: it is missing or does not decode (bad, so it may go),
// or it could not be read just now (io, so it stays).
enum class NodesFailure : std::uint8_t { bad, io };

std::expected<std::vector<zelto_scan::DirNode>, NodesFailure> read_nodes_or(
    const std::filesystem::path& dir, std::string_view file);

// The node list of a tree file, or none when it cannot be read, inflated or decoded.
std::optional<std::vector<zelto_scan::DirNode>> read_nodes(const std::filesystem::path& dir,
                                                           std::string_view file);

}  // namespace zelto_desktop_lib::cache
