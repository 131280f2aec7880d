#include "zelto_desktop_lib/cache/partial.hpp"

#include "zelto_base/atomic_file.hpp"
#include "zelto_base/path_text.hpp"
#include "zelto_base/unique_fd.hpp"
#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_scan/deflate.hpp"
#include "zelto_scan/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>

namespace zelto_desktop_lib::cache {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kFirstRead = 4096;

std::error_code last_error() {
  return {errno, std::generic_category()};
}

void put_le(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::uint64_t get_le(std::string_view in, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
  return v;
}

// Writes through the fixed temporary name so that a crash leaves at most one stray file,
// which the next save overwrites; synced before and after the rename.
std::expected<void, std::error_code> write_replacing(const fs::path& dir, std::string_view bytes) {
  const fs::path tmp = dir / kPartialTemp;
  const fs::path target = dir / kPartialFile;
  zelto_base::UniqueFd fd(
      ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return std::unexpected(last_error());
  auto fail = [&](std::error_code ec) -> std::expected<void, std::error_code> {
    ::unlink(tmp.c_str());
    return std::unexpected(ec);
  };
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(last_error());
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fchmod(fd.get(), 0600) != 0) return fail(last_error());
  if (::fsync(fd.get()) != 0) return fail(last_error());
  fd.reset();
  if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(last_error());
  zelto_base::UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) ::fsync(folder.get());
  return {};
}

}  // namespace

fs::path partial_path(const fs::path& data_dir) {
  return data_dir / kCacheFolder / kPartialFile;
}

std::optional<PartialHeader> read_partial_header(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes || bytes.substr(0, 4) != kPartialMagic) return std::nullopt;
  const std::uint64_t key_len = get_le(bytes.substr(12), 4);
  if (key_len > bytes.size() - kHeaderBytes) return std::nullopt;
  const std::string_view key_bytes = bytes.substr(kHeaderBytes, key_len);
  if (!zelto_base::path_text::is_utf8(key_bytes)) return std::nullopt;
  PartialHeader h;
  h.key = std::string(key_bytes);
  h.started_at = get_le(bytes.substr(4), 8);
  h.rest = bytes.substr(kHeaderBytes + key_len);
  return h;
}

std::expected<void, std::error_code> save_partial(const fs::path& data_dir,
                                                  const zelto_scan::TreeScan& scan,
                                                  std::uint64_t started_at) {
  const fs::path dir = data_dir / kCacheFolder;
  if (auto made = zelto_base::atomic_file::make_dirs(dir); !made) return made;
  const std::string root_key = key(scan.root);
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
  return write_replacing(dir, file);
}

std::optional<PartialScan> load_partial(const fs::path& data_dir) {
  auto bytes = zelto_base::atomic_file::read(partial_path(data_dir));
  if (!bytes) return std::nullopt;
  auto decoded = [&]() -> std::optional<PartialScan> {
    auto header = read_partial_header(*bytes);
    if (!header) return std::nullopt;
    auto inflated = zelto_scan::store::inflate(header->rest);
    if (!inflated) return std::nullopt;
    auto scan = zelto_scan::store::tree_from_bytes(*inflated);
    if (!scan || key(scan->root) != header->key) return std::nullopt;
    return PartialScan{std::move(*scan), header->started_at};
  }();
  // Kept aside as "partial.scan.bad" (the newest one) rather than lost, like every store
  // that cannot be read; it is no longer found as a partial scan either way.
  if (!decoded && !zelto_base::atomic_file::move_aside(partial_path(data_dir)))
    drop_partial(data_dir);
  return decoded;
}

std::optional<std::string> partial_root(const fs::path& data_dir) {
  const fs::path path = partial_path(data_dir);
  {
    zelto_base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    std::array<char, kFirstRead> buf{};
    ssize_t n;
    do {
      n = ::read(fd.get(), buf.data(), buf.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return std::nullopt;
    if (auto h = read_partial_header(std::string_view(buf.data(), static_cast<std::size_t>(n)))) {
      return std::move(h->key);
    }
  }
  // A long key, or a short first read: parse the whole file.
  auto bytes = zelto_base::atomic_file::read(path);
  if (!bytes) return std::nullopt;
  if (auto h = read_partial_header(*bytes)) return std::move(h->key);
  return std::nullopt;
}

void drop_partial(const fs::path& data_dir) {
  ::unlink(partial_path(data_dir).c_str());
}

}  // namespace zelto_desktop_lib::cache
