// The naming fields of one path: names and dates from the file system and the facts its
// name carries.
#pragma once

#include "zelto_rename/fields.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_rename::read {

// A name split into stem and extension: the extension is lower-case, at most 16 bytes of
// letters, digits, "$", "-", "_" and "~"; "x.tar.gz" gives "x" and "tar.gz".
struct NameParts {
  std::string stem;
  std::optional<std::string> ext;
};
NameParts split_extension(std::string_view file_name, bool is_dir);

// Initials of an author: the upper-cased first letters of the pieces of a name with ASCII
// letters (at most 4 characters), else its first 3 letters or digits; none when empty.
std::optional<std::string> author_initials(std::string_view author);

// The fields of `path`, with `utc_offset` seconds added to every time shown in local time.
// `wanted` names the fields the caller uses (none: everything); fields that need no file
// contents are always produced. Never fails: what cannot be read is missing.
Fields read_fields(std::string_view path, std::int32_t utc_offset,
                   const std::optional<std::vector<std::string>>& wanted);

}  // namespace zelto_rename::read
