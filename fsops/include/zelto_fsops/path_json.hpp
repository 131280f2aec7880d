// Path members of records: raw bytes in the program, JSON strings on the wire.
#pragma once

#include <zelto_base/record.hpp>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelto_fsops {

using Path = std::filesystem::path;

inline constexpr std::string_view kInvalidUtf8Path = "path contains invalid UTF-8 characters";

// Reading target for a path member: refuses anything but a string as "path string".
struct PathText {
  std::string bytes;
};
zelto_base::record::Result read_record(const zelto_base::json::Node& n, PathText& out);

// The exact text of a path, or kInvalidUtf8Path when its bytes are not UTF-8: a path
// written lossily would name another file when read back.
std::expected<zelto_base::record::Json, std::string> path_json(const Path& p);

}  // namespace zelto_fsops
