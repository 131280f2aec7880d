#include "zelto_platform/files.hpp"

#include "zelto_base/unique_fd.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

Result<> write_all(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return fail();
    }
    if (w == 0) return std::unexpected(EIO);
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return {};
}

// Plain reads and writes from the current offsets, for file systems without
// copy_file_range between them.
Result<> copy_by_reads(int in, int out) {
  constexpr std::size_t kLen = 128 * 1024;
  struct alignas(4096) Buffer {
    std::uint8_t bytes[kLen];
  };
  const auto buf = std::make_unique_for_overwrite<Buffer>();
  for (;;) {
    const ssize_t n = ::read(in, buf->bytes, kLen);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail();
    }
    if (n == 0) return {};
    if (auto r = write_all(out, buf->bytes, static_cast<std::size_t>(n)); !r) return r;
  }
}

Result<> copy_contents(int in, int out) {
  bool copied_any = false;
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (n > 0) {
      copied_any = true;
      continue;
    }
    if (n == 0) {
      // Some file systems (procfs, older FUSE) report 0 before the end; read instead.
      if (!copied_any) return copy_by_reads(in, out);
      return {};
    }
    if (errno == EINTR) continue;
    if (!copied_any && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                        errno == EOPNOTSUPP || errno == EPERM)) {
      return copy_by_reads(in, out);
    }
    return fail();
  }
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

Result<Meta> copy_regular(const Path& src, const Path& dst) {
  if (has_nul(src) || has_nul(dst)) return std::unexpected(EINVAL);
  // O_NONBLOCK: a FIFO put here meanwhile must not hang the open.
  UniqueFd in(open_retry(src.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!in) return fail();
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return fail();
  if (!S_ISREG(st.st_mode)) return std::unexpected(EINVAL);
  const Meta source = meta_of(st);
  UniqueFd out(open_retry(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          st.st_mode & 0777));
  if (!out) return fail();
  if (auto r = copy_contents(in.get(), out.get()); !r) return std::unexpected(r.error());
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
