// Bulk directory reading on Linux: getdents64 into one reusable buffer, and statx relative
// to the open directory so that no per-entry path is built.
#pragma once

#include "zelto_base/unique_fd.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

namespace zelto_platform {

// Opens a directory for reading. Paths longer than PATH_MAX are opened piecewise with
// openat, so arbitrarily deep trees stay reachable. With `follow_last` false a symbolic
// link in the last component is refused (ELOOP or ENOTDIR). Errors are errno values.
std::expected<zelto_base::UniqueFd, int> open_dir(std::string_view path, bool follow_last);

// Opens the directory `name` inside the open directory `dir_fd`, never through a symbolic link,
// so the cost does not grow with the depth of the tree. Errors are errno values.
std::expected<zelto_base::UniqueFd, int> open_dir_at(int dir_fd, const char* name);

// One record of a getdents64 batch. `name` points into the reader's buffer and is
// NUL-terminated there, so it can go straight to stat_at.
struct DirRecord {
  std::string_view name;
  std::uint64_t ino = 0;
  std::uint8_t type = 0;  // DT_* value; DT_UNKNOWN on some file systems
};

// The records of one batch, in the order the kernel returned them.
class DirBatch {
 public:
  DirBatch(const std::byte* data, std::size_t bytes) : data_(data), bytes_(bytes) {}
  bool empty() const { return bytes_ == 0; }
  // The raw records, so that a batch can be kept beyond the reader's next call.
  const std::byte* data() const { return data_; }
  std::size_t bytes() const { return bytes_; }

  class Iterator {
   public:
    Iterator(const std::byte* p, const std::byte* end) : p_(p), end_(end) { load(); }
    const DirRecord& operator*() const { return rec_; }
    const DirRecord* operator->() const { return &rec_; }
    Iterator& operator++();
    bool operator==(const Iterator& o) const { return p_ == o.p_; }

   private:
    void load();
    const std::byte* p_;
    const std::byte* end_;
    DirRecord rec_;
  };
  Iterator begin() const { return {data_, data_ + bytes_}; }
  Iterator end() const { return {data_ + bytes_, data_ + bytes_}; }

 private:
  const std::byte* data_;
  std::size_t bytes_;
};

// Reads directories batch by batch into a buffer it keeps between directories; one reader
// per thread.
class DirReader {
 public:
  static constexpr std::size_t kBufferBytes = 256 * 1024;
  static constexpr int kEintrRetries = 8;

  DirReader();

  // The next batch of `dir_fd`; an empty batch at the end. EINTR is retried up to
  // kEintrRetries times in a row; other failures give their errno.
  std::expected<DirBatch, int> next(int dir_fd);

 private:
  std::unique_ptr<std::byte[]> buffer_;
};

// What the walk needs to know of one entry, read without following links.
struct EntryStatus {
  std::uint32_t mode = 0;  // S_IFMT and permission bits
  std::uint64_t size = 0;
  std::int64_t mtime_sec = 0;
  std::uint32_t mtime_nsec = 0;
  bool has_mtime = false;
  std::int64_t btime_sec = 0;  // birth time, where the file system records one
  bool has_btime = false;
  std::uint32_t dev_major = 0;
  std::uint32_t dev_minor = 0;
  std::uint64_t ino = 0;
};

// statx of `name` inside `dir_fd` (AT_SYMLINK_NOFOLLOW, no automounts), EINTR retried.
std::expected<EntryStatus, int> stat_at(int dir_fd, const char* name);

// statx of a path (AT_SYMLINK_NOFOLLOW, no automounts), EINTR retried.
std::expected<EntryStatus, int> stat_path(std::string_view path);

// statx of an open file descriptor itself.
std::expected<EntryStatus, int> stat_fd(int fd);

}  // namespace zelto_platform
