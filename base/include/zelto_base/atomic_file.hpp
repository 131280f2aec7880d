// Whole-file stores that a crash leaves either old or new, never torn.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zelto_base::atomic_file {

// Writes `bytes` to a temporary file beside `path`, syncs it, renames it over `path` and
// syncs the folder. The file gets `mode` (0600 for stores).
std::expected<void, std::error_code> write(const std::filesystem::path& path,
                                           std::string_view bytes, unsigned mode = 0600);

// Whether `name` is a temporary file "<store>.tmp-<pid>-<n>..." whose writer is gone
// (killed between creating it and the rename); such files are swept, never used.
bool is_abandoned_temp(std::string_view name);

// Stores are read back with zelto_base/file_read.hpp.

// Moves an unreadable store aside to "<name>.bad", replacing an older one.
std::expected<void, std::error_code> move_aside(const std::filesystem::path& path);

// Creates `dir` and its parents with `mode` for the folders it creates (0700 for data).
std::expected<void, std::error_code> make_dirs(const std::filesystem::path& dir,
                                               unsigned mode = 0700);

}  // namespace zelto_base::atomic_file
