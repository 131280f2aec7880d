/*
 * Saves, loads and removes the one partial scan in the cache folder. The file is a 16-byte header,
 * the root's key and the deflated tree; the header makes it possible to learn the root without
 * unpacking the tree. save_partial writes the parts in the order read_partial_header takes them
 * apart, so the two must change together. load_partial sets an undecodable file aside.
 */
#include "zelto_desktop_lib/cache/partial.hpp"

#include "zelto_base/atomic_file.hpp"
#include "zelto_base/file_read.hpp"
#include "zelto_base/path_text.hpp"
#include "zelto_base/unique_fd.hpp"
#include "zelto_desktop_lib/cache/files.hpp"
#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_scan/deflate.hpp"
#include "zelto_scan/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace zelto_desktop_lib::cache {
namespace {

namespace fs = std::filesystem;

// 4 bytes of magic, 8 of start time and 4 of key length.
constexpr std::size_t kHeaderBytes = 16;
// Leaves room for a key of up to 4096 - 16 = 4080 bytes in the first read.
constexpr std::size_t kFirstRead = 4096;

void put_le(std::string& out, std::uint64_t v, int bytes) {
  // Lowest byte first, whatever the machine's own order: 513 in 4 bytes is 01 02 00 00. Higher
  // bytes that do not fit are dropped, so the caller must check the range.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::uint64_t get_le(std::string_view in, int bytes) {
  std::uint64_t v = 0;
  // The casts stop a byte above 0x7F from turning negative and let the shift run in 64 bits. The
  // caller must make sure that in holds enough bytes.
  for (int i = 0; i < bytes; ++i) v |= std::uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
  return v;
}

// The cache folder, never reached through a link: every file of the partial scan is
// opened, renamed and deleted relative to it.
std::optional<Folder> cache_folder(const fs::path& data_dir) {
  return Folder::open(data_dir / kCacheFolder, false);
}

}  // namespace

fs::path partial_path(const fs::path& data_dir) {
  return data_dir / kCacheFolder / kPartialFile;
}

std::optional<PartialHeader> read_partial_header(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes || bytes.substr(0, 4) != kPartialMagic) return std::nullopt;
  const std::uint64_t key_len = get_le(bytes.substr(12), 4);
  // The size test above keeps this subtraction from wrapping. A file of 100 bytes can hold a key
  // of at most 84.
  if (key_len > bytes.size() - kHeaderBytes) return std::nullopt;
  const std::string_view key_bytes = bytes.substr(kHeaderBytes, key_len);
  if (!zelto_base::path_text::is_utf8(key_bytes)) return std::nullopt;
  PartialHeader h;
  h.key = std::string(key_bytes);
  h.started_at = get_le(bytes.substr(4), 8);
  // rest is a view into the caller's bytes and is valid only while they live; key is a copy of its
  // own.
  h.rest = bytes.substr(kHeaderBytes + key_len);
  return h;
}

std::expected<void, std::error_code> save_partial(const fs::path& data_dir,
                                                  const zelto_scan::TreeScan& scan,
                                                  std::uint64_t started_at) {
  const fs::path dir = data_dir / kCacheFolder;
  if (auto made = zelto_base::atomic_file::make_dirs(dir); !made) return made;
  const std::string root_key = key(scan.root);
  // The length field has 4 bytes, and a longer key would be cut there without notice.
  if (root_key.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(std::make_error_code(std::errc::filename_too_long));
  }
  auto packed = zelto_scan::store::deflate(zelto_scan::store::tree_to_bytes(scan));
  if (!packed) return std::unexpected(packed.error());

  std::string file;
  file.reserve(kHeaderBytes + root_key.size() + packed->size());
  file.append(kPartialMagic);
  put_le(file, started_at, 8);
  put_le(file, root_key.size(), 4);
  file.append(root_key);
  file.append(*packed);
  const auto folder = Folder::open(dir, false);
  // make_dirs has succeeded, but the open still refuses a link in the folder's place.
  if (!folder) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  // Through "partial.tmp", so that a crash leaves at most that one stray file.
  return write_temp(*folder, kPartialFile, file);
}

std::optional<PartialScan> load_partial(const fs::path& data_dir) {
  const auto folder = cache_folder(data_dir);
  if (!folder) return std::nullopt;
  auto bytes = folder->read(kPartialFile, kMaxPartialBytes);
  // With no file there is nothing to set aside, so this returns before the rename.
  if (!bytes && bytes.error() == std::errc::no_such_file_or_directory) return std::nullopt;
  auto decoded = [&]() -> std::optional<PartialScan> {
    if (!bytes) return std::nullopt;
    auto header = read_partial_header(*bytes);
    if (!header) return std::nullopt;
    auto inflated = zelto_scan::store::inflate(header->rest);
    if (!inflated) return std::nullopt;
    auto scan = zelto_scan::store::tree_from_bytes(*inflated);
    // The key is computed again from the unpacked tree, so a header that names another root is
    // refused.
    if (!scan || key(scan->root) != header->key) return std::nullopt;
    return PartialScan{std::move(*scan), header->started_at};
  }();
  // Kept aside as "partial.scan.bad" (the newest one) rather than lost, like every store
  // that cannot be read; it is no longer found as a partial scan either way.
  if (!decoded && !folder->rename(kPartialFile, std::string(kPartialFile) + ".bad")) {
    // If the rename fails the file is deleted, so that the next load does not meet it again.
    folder->remove(kPartialFile);
  }
  return decoded;
}

// Checks only the header and key, so it can name a root whose tree load_partial would still
// reject.
std::optional<std::string> partial_root(const fs::path& data_dir) {
  const auto folder = cache_folder(data_dir);
  if (!folder) return std::nullopt;
  auto first = zelto_base::file_read::head_at(folder->fd(), kPartialFile, kFirstRead);
  if (!first) return std::nullopt;
  // Moving the key out is enough, as it does not depend on the buffer that is about to go.
  if (auto h = read_partial_header(first->bytes)) return std::move(h->key);
  // A long key, or a short first read: parse the whole file.
  auto bytes = folder->read(kPartialFile, kMaxPartialBytes);
  if (!bytes) return std::nullopt;
  if (auto h = read_partial_header(*bytes)) return std::move(h->key);
  return std::nullopt;
}

void drop_partial(const fs::path& data_dir) {
  if (const auto folder = cache_folder(data_dir)) folder->remove(kPartialFile);
}

}  // namespace zelto_desktop_lib::cache
