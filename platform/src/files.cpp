#include "zelto_platform/files.hpp"

#include "zelto_base/unique_fd.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>

namespace zelto_platform::files {

namespace {

using zelto_base::UniqueFd;

std::unexpected<int> fail() {
  return std::unexpected(errno);
}

bool has_nul(const Path& p) {
  return p.native().find('\0') != std::string::npos;
}

Type type_of(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return Type::file;
    case S_IFDIR:
      return Type::folder;
    case S_IFLNK:
      return Type::link;
    case S_IFIFO:
      return Type::fifo;
    case S_IFSOCK:
      return Type::socket;
    case S_IFBLK:
      return Type::block_device;
    case S_IFCHR:
      return Type::char_device;
    default:
      return Type::unknown;
  }
}

Meta meta_of(const struct stat& st) {
  Meta m;
  m.type = type_of(st.st_mode);
  m.mode = st.st_mode & 07777;
  m.size = static_cast<std::uint64_t>(st.st_size);
  m.dev = st.st_dev;
  m.ino = st.st_ino;
  m.nlink = st.st_nlink;
  m.atime = {st.st_atim.tv_sec, static_cast<std::uint32_t>(st.st_atim.tv_nsec)};
  m.mtime = {st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
  return m;
}

Result<Meta> stat_with(const Path& p, int flags) {
  if (has_nul(p)) return std::unexpected(EINVAL);
  struct stat st {};
  if (::fstatat(AT_FDCWD, p.c_str(), &st, flags) != 0) return fail();
  return meta_of(st);
}

Result<> check(int rc) {
  if (rc != 0) return fail();
  return {};
}

int open_retry(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

Result<> pwrite_all(int fd, const std::uint8_t* p, std::size_t n, off_t at) {
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, n, at);
    if (w < 0) {
      if (errno == EINTR) continue;
      return fail();
    }
    if (w == 0) return std::unexpected(EIO);
    p += w;
    at += w;
    n -= static_cast<std::size_t>(w);
  }
  return {};
}

// Copies bytes [from, to) of `in` to the same offsets of `out`: copy_file_range where the
// kernel can between these files, else positioned reads and writes. Stops early when the
// source ends first (it shrank meanwhile; the digest check tells).
Result<> copy_range(int in, int out, off_t from, off_t to, bool& kernel_copy, Side& side) {
  off_t at = from;
  while (kernel_copy && at < to) {
    loff_t in_off = at;
    loff_t out_off = at;
    side = Side::copy;  // a full volume is the likely failure
    const ssize_t n =
        ::copy_file_range(in, &in_off, out, &out_off, static_cast<std::size_t>(to - at), 0);
    if (n > 0) {
      at += n;
      continue;
    }
    if (n == 0) {
      // Some file systems (procfs, older FUSE) report 0 before the end; read to be sure.
      kernel_copy = false;
      break;
    }
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
        errno == EPERM) {
      kernel_copy = false;
      break;
    }
    return fail();
  }
  constexpr std::size_t kLen = 128 * 1024;
  struct alignas(4096) Buffer {
    std::uint8_t bytes[kLen];
  };
  std::unique_ptr<Buffer> buf;
  while (at < to) {
    if (!buf) buf = std::make_unique_for_overwrite<Buffer>();
    const auto want = static_cast<std::size_t>(std::min<off_t>(to - at, kLen));
    side = Side::source;
    const ssize_t n = ::pread(in, buf->bytes, want, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail();
    }
    if (n == 0) return {};
    side = Side::copy;
    if (auto r = pwrite_all(out, buf->bytes, static_cast<std::size_t>(n), at); !r) return r;
    at += n;
  }
  return {};
}

// Copies only the data ranges of `in` (SEEK_DATA / SEEK_HOLE), so holes stay holes, then
// gives the copy the source's length, trailing hole included.
Result<> copy_contents(int in, int out, Side& side) {
  bool kernel_copy = true;
  struct stat first {};
  side = Side::source;
  if (::fstat(in, &first) != 0) return fail();
  if (first.st_size == 0) {
    // procfs, sysfs and some FUSE files say 0 and still hold bytes: read to the end.
    return copy_range(in, out, 0, std::numeric_limits<off_t>::max(), kernel_copy, side);
  }
  off_t at = 0;
  for (;;) {
    side = Side::source;
    const off_t data = ::lseek(in, at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // only a hole, or nothing, from here to the end
      if (errno != EINVAL && errno != EOPNOTSUPP) return fail();
      // No hole finding here: all of it is data.
      struct stat st {};
      if (::fstat(in, &st) != 0) return fail();
      if (auto r = copy_range(in, out, at, st.st_size, kernel_copy, side); !r) return r;
      break;
    }
    const off_t hole = ::lseek(in, data, SEEK_HOLE);
    if (hole < 0) return fail();
    if (hole <= data) break;
    if (auto r = copy_range(in, out, data, hole, kernel_copy, side); !r) return r;
    at = hole;
  }
  struct stat st {};
  side = Side::source;
  if (::fstat(in, &st) != 0) return fail();
  side = Side::copy;
  return check(::ftruncate(out, st.st_size));
}

}  // namespace

Result<Meta> lstat(const Path& p) {
  return stat_with(p, AT_SYMLINK_NOFOLLOW);
}

Result<Meta> stat(const Path& p) {
  return stat_with(p, 0);
}

Result<> rename_noreplace(const Path& from, const Path& to) {
  if (has_nul(from) || has_nul(to)) return std::unexpected(EINVAL);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL) return fail();
  // EINVAL is also the answer of file systems that do not know the flag. A folder moved
  // into itself fails the plain rename below with EINVAL again.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return std::unexpected(EEXIST);
  return check(::rename(from.c_str(), to.c_str()));
}

Result<> make_dir(const Path& p, unsigned mode) {
  if (has_nul(p)) return std::unexpected(EINVAL);
  return check(::mkdir(p.c_str(), mode));
}

Result<> remove_dir(const Path& p) {
  if (has_nul(p)) return std::unexpected(EINVAL);
  return check(::rmdir(p.c_str()));
}

Result<> unlink(const Path& p) {
  if (has_nul(p)) return std::unexpected(EINVAL);
  return check(::unlink(p.c_str()));
}

Result<std::string> read_link(const Path& p) {
  if (has_nul(p)) return std::unexpected(EINVAL);
  std::string out(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(p.c_str(), out.data(), out.size());
    if (n < 0) return fail();
    if (static_cast<std::size_t>(n) < out.size()) {
      out.resize(static_cast<std::size_t>(n));
      return out;
    }
    out.resize(out.size() * 2);  // the text may have been cut off; read it again
  }
}

Result<> make_hardlink(const Path& existing, const Path& link) {
  if (has_nul(existing) || has_nul(link)) return std::unexpected(EINVAL);
  return check(::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, link.c_str(), 0));
}

Result<> make_symlink(const Path& target, const Path& link) {
  if (has_nul(target) || has_nul(link)) return std::unexpected(EINVAL);
  return check(::symlink(target.c_str(), link.c_str()));
}

Result<std::vector<std::string>> list(const Path& folder, DirReader& reader) {
  auto fd = open_dir(folder.native(), false);
  if (!fd) return std::unexpected(fd.error());
  std::vector<std::string> names;
  for (;;) {
    auto batch = reader.next(fd->get());
    if (!batch) return std::unexpected(batch.error());
    if (batch->empty()) return names;
    for (const auto& rec : *batch) {
      if (rec.name == "." || rec.name == "..") continue;
      names.emplace_back(rec.name);
    }
  }
}

Result<Meta> copy_regular(const Path& src, const Path& dst, Side* failed) {
  Side unused = Side::source;
  Side& side = failed != nullptr ? *failed : unused;
  side = Side::source;
  if (has_nul(src) || has_nul(dst)) return std::unexpected(EINVAL);
  // O_NONBLOCK: a FIFO put here meanwhile must not hang the open.
  UniqueFd in(open_retry(src.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!in) return fail();
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return fail();
  if (!S_ISREG(st.st_mode)) return std::unexpected(EINVAL);
  const Meta source = meta_of(st);
  side = Side::copy;
  UniqueFd out(open_retry(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          st.st_mode & 0777));
  if (!out) return fail();
  if (auto r = copy_contents(in.get(), out.get(), side); !r) return std::unexpected(r.error());
  side = Side::copy;
  if (::fchmod(out.get(), st.st_mode & 07777) != 0) return fail();
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::futimens(out.get(), times) != 0) return fail();
  // Start writing back now, so that a later sync of many copies finds most of it done.
  (void)::sync_file_range(out.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  if (::close(out.release()) != 0) return fail();
  return source;
}

Result<> set_mode_and_times(const Path& p, const Meta& from) {
  if (has_nul(p)) return std::unexpected(EINVAL);
  UniqueFd fd(open_retry(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (!fd) return fail();
  if (::fchmod(fd.get(), from.mode) != 0) return fail();
  const struct timespec times[2] = {{from.atime.sec, static_cast<long>(from.atime.nsec)},
                                    {from.mtime.sec, static_cast<long>(from.mtime.nsec)}};
  return check(::futimens(fd.get(), times));
}

Result<> sync_path(const Path& p) {
  if (has_nul(p)) return std::unexpected(EINVAL);
  UniqueFd fd(open_retry(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (!fd) return fail();
  while (::fsync(fd.get()) != 0) {
    if (errno != EINTR) return fail();
  }
  return {};
}

}  // namespace zelto_platform::files
