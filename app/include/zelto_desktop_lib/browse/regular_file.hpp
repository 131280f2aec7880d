// Reading the start of a user's file without ever waiting on it, over zelto_base's
// file_read: only regular files are read, and a FIFO, socket or device is refused before
// anything is opened for reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <system_error>

namespace zelto_desktop_lib::browse {

struct FilePrefix {
  std::string bytes;       // at most the asked-for number of bytes from the start
  std::uint64_t size = 0;  // the file's size when it was opened
};

// Whether `path` names a regular file, links followed.
bool is_regular_file(const std::string& path);

// The error of a path that names something other than a folder or a regular file.
const std::error_code& not_regular_error();

// Reads at most `limit` bytes of the file `name` relative to `dir_fd` (AT_FDCWD for a
// plain path). A final symbolic link is followed unless `follow_links` is false, and then
// refused. A folder fails with EISDIR, anything else that is not a regular file with
// not_regular_error(); neither is ever read.
std::expected<FilePrefix, std::error_code> read_prefix(int dir_fd, const char* name,
                                                       std::size_t limit, bool follow_links = true);

}  // namespace zelto_desktop_lib::browse
