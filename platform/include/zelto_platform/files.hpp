// The file-system calls the file-operation engine is built from. None of them follows a
// symbolic link at the last component unless it says so, none replaces an existing entry,
// and none recurses. Errors are errno values.
#pragma once

#include "zelto_platform/dirbulk.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace zelto_platform::files {

using Path = std::filesystem::path;
template <class T = void>
using Result = std::expected<T, int>;

enum class Type : std::uint8_t {
  file,
  folder,
  link,
  fifo,
  socket,
  block_device,
  char_device,
  unknown
};

struct Time {
  std::int64_t sec = 0;
  std::uint32_t nsec = 0;
  bool operator==(const Time&) const = default;
};

struct Meta {
  Type type = Type::unknown;
  std::uint32_t mode = 0;  // permission bits (07777)
  std::uint64_t size = 0;
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::uint64_t nlink = 0;
  Time atime;
  Time mtime;
};

// The entry's own metadata (a link is described, not followed).
Result<Meta> lstat(const Path& p);
// The metadata of what the path leads to, following links.
Result<Meta> stat(const Path& p);

// Renames without ever replacing what is at `to` (EEXIST). On a file system that cannot
// refuse atomically the rename is done only when nothing is at `to`.
Result<> rename_noreplace(const Path& from, const Path& to);

Result<> make_dir(const Path& p, unsigned mode);
Result<> remove_dir(const Path& p);
Result<> unlink(const Path& p);

Result<std::string> read_link(const Path& p);
// A new name `link` for the file at `existing` (never followed if a link).
Result<> make_hardlink(const Path& existing, const Path& link);
// A new link at `link` holding `target` as its text.
Result<> make_symlink(const Path& target, const Path& link);

// The names in a folder, without "." and "..", in listing order. A link to a folder at
// the last component is refused (ENOTDIR or ELOOP).
Result<std::vector<std::string>> list(const Path& folder, DirReader& reader);

// Copies a regular file's contents into a new file at `dst` (EEXIST when something is
// there), with the source's permission bits and access and modification times. Only the
// data ranges are copied (holes stay holes), with copy_file_range, and plain reads and
// writes where the kernel cannot. The source is
// opened without following a link and without blocking; anything but a regular file is
// refused with EINVAL before `dst` is created. The copy's write-back is started, not
// waited for (sync_path waits). Answers the source's metadata as it was opened, so a
// caller can tell later whether it changed.
// `failed`, when given, tells which of the two files a failure stumbled on.
enum class Side : std::uint8_t { source, copy };
Result<Meta> copy_regular(const Path& src, const Path& dst, Side* failed = nullptr);

// Gives `p` (a file or folder, never followed if a link) the permission bits and times
// of `from`.
Result<> set_mode_and_times(const Path& p, const Meta& from);

// Flushes a file's or folder's data and metadata to its device (fsync), without
// following a link at the last component.
Result<> sync_path(const Path& p);

}  // namespace zelto_platform::files
