/*
 * Stores, reads and clears cache files through Folder, which holds an open directory descriptor
 * and works relative to it, so renaming the directory later does not redirect its calls. View and
 * tree names come from a hash of their key, and a tree name is checked for shape before it is
 * opened. Both writers go through a temporary file, fsync and rename. Reading a tree runs from
 * packed bytes through inflate to decoded nodes and sorts failures into bad data and I/O trouble.
 */
#include "zelto_desktop_lib/cache/files.hpp"

#include "zelto_desktop_lib/cache/partial.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_scan/deflate.hpp>
#include <zelto_scan/store.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace zelto_desktop_lib::cache {
namespace {

namespace fs = std::filesystem;

// Must run straight after the failed call, since a later call may overwrite errno.
std::error_code last_error() {
  return {errno, std::generic_category()};
}

// On Linux a backslash is an ordinary character of a name: "/a\b" is a sibling of "/a".
bool is_sep(char c) {
  return c == '/';
}

// Upper case is refused because the names are printed with %llx. Empty text passes, but the
// callers check the length first and hand over exactly 16 characters.
bool all_lower_hex(std::string_view s) {
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::expected<void, std::error_code> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal that arrived before any byte was written is no failure; the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    // write may take only part of the data: if it accepts 4 of 10 bytes, the next round starts at
    // the fifth.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Empties a folder reached without links, depth first, then the folder itself goes.
void remove_tree(int parent, const std::string& name) {
  // O_NOFOLLOW makes the open fail on a link, so the recursion cannot walk out of the tree and
  // delete files elsewhere.
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A link or a plain file in the folder's place: only that entry goes.
    ::unlinkat(parent, name.c_str(), 0);
    return;
  }
  DIR* d = ::fdopendir(fd);
  // Once fdopendir succeeds the stream owns fd and closedir closes it; only on this path must it
  // be closed by hand.
  if (d == nullptr) {
    ::close(fd);
    return;
  }
  // Names are copied before anything is deleted: readdir may reuse its entry, and what it returns
  // for a folder that changes during the walk is unspecified.
  std::vector<std::pair<std::string, bool>> items;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    items.emplace_back(std::string(n), e->d_type == DT_DIR);
  }
  for (const auto& [n, is_dir] : items) {
    if (is_dir) {
      // The stream stays open during the recursion because the child is addressed relative to it,
      // so each level of depth holds one descriptor.
      remove_tree(::dirfd(d), n);
    } else {
      ::unlinkat(::dirfd(d), n.c_str(), 0);
    }
  }
  ::closedir(d);
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

// Whether a is b or lies below it, by whole components: "/a/b" is under "/a", but "/ab" is not, as
// the character after the prefix is no separator. This compares text only and resolves neither
// ".." nor links.
bool under(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (a.size() < b.size() || !a.starts_with(b)) return false;
  // A b such as "/" already ends in the separator, so a needs no second one after the prefix.
  if (!b.empty() && is_sep(b.back())) return true;
  if (a.size() == b.size()) return false;
  return is_sep(a[b.size()]);
}

std::uint64_t fnv1a(std::string_view key) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  // unsigned char keeps bytes above 0x7F from being sign-extended into the high bits. The result
  // names files, so changing it would give the same key another file name.
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string view_file_name(std::string_view key) {
  char buf[32];
  // Zero padding fixes the hash at 16 digits, which with ".json" makes the 21 characters
  // is_view_file_name expects. Two keys can share a hash, so the name alone does not prove whose
  // file it is.
  std::snprintf(buf, sizeof buf, "%016llx.json", static_cast<unsigned long long>(fnv1a(key)));
  return buf;
}

// The scan time in the name keeps two scans of one key in separate files. The longest name has 16
// + 1 + 20 + 5 = 42 characters and fits buf with its terminator.
std::string tree_file_name(std::string_view key, std::uint64_t scanned_at) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%016llx-%llu.tree", static_cast<unsigned long long>(fnv1a(key)),
                static_cast<unsigned long long>(scanned_at));
  return buf;
}

bool is_view_file_name(std::string_view name) {
  return name.size() == 21 && name.ends_with(".json") && all_lower_hex(name.substr(0, 16));
}

bool is_tree_file_name(std::string_view name) {
  // The shortest name is 16 hash digits, a dash, one time digit and ".tree", 23 in all. The length
  // test comes first because name[16] and the substr calls depend on it.
  if (name.size() < 23 || name[16] != '-' || !name.ends_with(".tree")) return false;
  const std::string_view time = name.substr(17, name.size() - 17 - 5);
  // At most the 20 digits of a 64-bit number, and no padding.
  return all_lower_hex(name.substr(0, 16)) && all_digits(time) && time.size() <= 20 &&
         (time.size() == 1 || time[0] != '0');
}

std::optional<Folder> Folder::open(const fs::path& dir, bool create) {
  if (create && !zelto_base::atomic_file::make_dirs(dir)) return std::nullopt;
  zelto_base::UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // The failed open leaves its reason in errno, which read_nodes_or reads after this returns.
  if (!fd) return std::nullopt;
  return Folder(std::move(fd));
}

std::optional<Folder> Folder::sub(std::string_view name, bool create) const {
  const std::string n(name);
  // A name that already exists is fine at this point; the open below still refuses it if it is a
  // link or not a directory.
  if (create && ::mkdirat(fd(), n.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  zelto_base::UniqueFd fd(
      ::openat(this->fd(), n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return std::nullopt;
  return Folder(std::move(fd));
}

std::expected<std::string, std::error_code> Folder::read(std::string_view name,
                                                         std::size_t cap) const {
  return zelto_base::file_read::whole_at(fd(), name, cap, zelto_base::file_read::Links::refuse);
}

std::expected<void, std::error_code> Folder::write_atomic(std::string_view name,
                                                          std::string_view bytes) const {
  // The counter is shared by all folders in the process, and with the process id it gives each
  // call its own temporary name.
  static std::atomic<std::uint64_t> counter{0};
  const std::string target(name);
  // Ends in ".json" like the files it replaces, so that clearing the views also takes the
  // temporary files a crash left behind.
  const std::string tmp = target + ".tmp-" + std::to_string(::getpid()) + "-" +
                          std::to_string(counter.fetch_add(1)) + ".json";
  // O_EXCL fails rather than write into an existing file. this->fd() is the folder, while plain fd
  // is the new file.
  zelto_base::UniqueFd fd(::openat(this->fd(), tmp.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return std::unexpected(last_error());
  // The error code is built before this runs, so the unlink cannot replace the errno being
  // reported.
  auto fail = [&](std::error_code ec) -> std::expected<void, std::error_code> {
    ::unlinkat(this->fd(), tmp.c_str(), 0);
    return std::unexpected(ec);
  };
  if (auto w = write_all(fd.get(), bytes); !w) return fail(w.error());
  // The content must reach the disk before the rename, or a crash could leave the target name on
  // an incomplete file.
  if (::fsync(fd.get()) != 0) return fail(last_error());
  fd.reset();
  // Readers see either the old file or the new one. The folder is synced afterwards to make the
  // rename itself durable, and the result of that sync does not change the outcome.
  if (::renameat(this->fd(), tmp.c_str(), this->fd(), target.c_str()) != 0)
    return fail(last_error());
  ::fsync(this->fd());
  return {};
}

std::expected<void, std::error_code> Folder::rename(std::string_view from,
                                                    std::string_view to) const {
  if (::renameat(fd(), std::string(from).c_str(), fd(), std::string(to).c_str()) != 0) {
    return std::unexpected(last_error());
  }
  return {};
}

void Folder::remove(std::string_view name) const {
  ::unlinkat(fd(), std::string(name).c_str(), 0);
}

std::vector<std::string> Folder::names() const {
  std::vector<std::string> out;
  // Opening "." gives a separate read position; a dup of the descriptor would share its offset,
  // and a second listing could start at the end.
  const int dup = ::openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dup < 0) return out;
  DIR* d = ::fdopendir(dup);
  if (d == nullptr) {
    ::close(dup);
    return out;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") out.emplace_back(n);
  }
  ::closedir(d);
  return out;
}

// Replaces a file like write_atomic, but under one fixed temporary name per target, so a leftover
// is reused instead of joined by another.
std::expected<void, std::error_code> write_temp(const Folder& folder, std::string_view name,
                                                std::string_view bytes) {
  std::string tmp(name);
  const auto dot = tmp.rfind('.');
  // Swaps the last extension: "partial.scan" becomes "partial.tmp". A name with no dot, or only a
  // leading one, gets ".tmp" added.
  tmp = (dot == std::string::npos || dot == 0 ? tmp : tmp.substr(0, dot)) + ".tmp";
  zelto_base::UniqueFd fd(::openat(folder.fd(), tmp.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return std::unexpected(last_error());
  if (auto w = write_all(fd.get(), bytes); !w) return w;
  // The mode given to openat counts only when the file is created, so a reused leftover needs its
  // permissions set here.
  if (::fchmod(fd.get(), 0600) != 0 || ::fsync(fd.get()) != 0) return std::unexpected(last_error());
  fd.reset();
  if (::renameat(folder.fd(), tmp.c_str(), folder.fd(), std::string(name).c_str()) != 0) {
    return std::unexpected(last_error());
  }
  ::fsync(folder.fd());
  return {};
}

void remove_views(const fs::path& dir) {
  const auto folder = Folder::open(dir, false);
  if (!folder) return;
  for (const auto& name : folder->names()) {
    const auto dot = name.rfind('.');
    // A name like ".json" is all stem and no extension, so it is kept.
    if (dot == std::string::npos || dot == 0) continue;
    if (std::string_view(name).substr(dot + 1) == "json") folder->remove(name);
  }
}

void clear_files(const fs::path& dir, bool with_partial) {
  remove_views(dir);
  const auto folder = Folder::open(dir, false);
  if (!folder) return;
  // The trees go as a whole folder, whatever their names, while views are picked by extension.
  remove_tree(folder->fd(), std::string(kTreesFolder));
  if (with_partial) folder->remove(kPartialFile);
}

std::expected<std::vector<zelto_scan::DirNode>, NodesFailure> read_nodes_or(const fs::path& dir,
                                                                            std::string_view file) {
  // A name that passes holds no slash, so the read below stays inside the trees folder.
  if (!is_tree_file_name(file)) return std::unexpected(NodesFailure::bad);
  // A folder that is not there holds no file; any other failure may pass (EMFILE, EIO).
  auto failed = [] { return errno == ENOENT ? NodesFailure::bad : NodesFailure::io; };
  const auto folder = Folder::open(dir, false);
  if (!folder) return std::unexpected(failed());
  const auto trees = folder->sub(kTreesFolder, false);
  if (!trees) return std::unexpected(failed());
  auto packed = trees->read(file, kMaxTreeBytes);
  if (!packed) {
    const bool gone = packed.error() == std::errc::no_such_file_or_directory;
    return std::unexpected(gone ? NodesFailure::bad : NodesFailure::io);
  }
  // Read errors were sorted out above, so a failure from here on concerns the content and is
  // reported as bad.
  auto bytes = zelto_scan::store::inflate(*packed);
  if (!bytes) return std::unexpected(NodesFailure::bad);
  auto nodes = zelto_scan::store::decode_nodes(*bytes);
  if (!nodes) return std::unexpected(NodesFailure::bad);
  return std::move(*nodes);
}

std::optional<std::vector<zelto_scan::DirNode>> read_nodes(const fs::path& dir,
                                                           std::string_view file) {
  auto nodes = read_nodes_or(dir, file);
  if (!nodes) return std::nullopt;
  return std::move(*nodes);
}

}  // namespace zelto_desktop_lib::cache
