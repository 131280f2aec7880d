// Reading stores and user files without ever waiting on what is not a file.
//
// Every read opens the name non-blocking, checks with fstat that it is a regular file and
// reads at most a cap of bytes. A FIFO, socket, device or folder in the file's place (or a
// link to one) is refused before a byte is read, so it can neither hang the reader nor
// feed it without end; callers treat it like any store that cannot be read.
#pragma once

#include "zelto_base/unique_fd.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zelto_base::file_read {

// Whether the last component may be a symbolic link. Stores reached through a folder the
// program owns refuse links; stores the user may have linked elsewhere follow them.
enum class Links { follow, refuse };

// The error of a name that is neither a regular file nor a folder: "not a regular file".
const std::error_code& not_regular();

// Errors besides the system's own (std::errc::no_such_file_or_directory for a missing
// file, std::errc::too_many_symbolic_link_levels for a refused link ...):
//   std::errc::is_a_directory   a folder
//   not_regular()               a FIFO, socket or device (or a link to one)
//   std::errc::file_too_large   more than `cap` bytes
std::expected<std::string, std::error_code> whole(const std::filesystem::path& path,
                                                  std::size_t cap, Links links = Links::follow);

// The same for `name` inside the folder held open as `dir_fd` (AT_FDCWD for a plain path).
std::expected<std::string, std::error_code> whole_at(int dir_fd, std::string_view name,
                                                     std::size_t cap, Links links = Links::refuse);

// The first bytes of a regular file, at most `count` of them (fewer for a shorter file),
// and the file's size when it was opened.
struct Head {
  std::string bytes;
  std::uint64_t size = 0;
};
std::expected<Head, std::error_code> head(const std::filesystem::path& path, std::size_t count,
                                          Links links = Links::follow);
std::expected<Head, std::error_code> head_at(int dir_fd, std::string_view name, std::size_t count,
                                             Links links = Links::refuse);

// A regular file held open for reads at chosen offsets, and its size when it was opened.
struct Opened {
  UniqueFd fd;
  std::uint64_t size = 0;
};
std::expected<Opened, std::error_code> open(const std::filesystem::path& path,
                                            Links links = Links::follow);

}  // namespace zelto_base::file_read
