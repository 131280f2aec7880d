// presets.json in the data directory: the preset variables the user chose last.
#pragma once

#include <zelto_ai/vars.hpp>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zelto_desktop_lib::ai {

inline constexpr std::string_view kPresetsStore = "presets.json";
inline constexpr std::size_t kPresetsMaxBytes = 256 * 1024;

// The stored variables; none when the file is missing, not a regular file, too large, or
// not one valid record (idle_days and min_bytes present, nothing after the object).
std::optional<zelto_ai::Vars> read_vars(const std::filesystem::path& data_dir);

// The file's bytes: pretty, two-space indent, keys in their fixed order, no final newline.
// Fails with the invalid-UTF-8 path text for a target or library that is not UTF-8.
std::expected<std::string, std::string> vars_text(const zelto_ai::Vars& vars);

// Writes presets.json whole (temporary file, fsync, rename; mode 0600), creating the data
// directory (0700) first. A present file that cannot be read is kept as presets.json.bad.
// The error is an I/O error's text.
std::expected<void, std::string> save_vars(const std::filesystem::path& data_dir,
                                           const zelto_ai::Vars& vars);

}  // namespace zelto_desktop_lib::ai
