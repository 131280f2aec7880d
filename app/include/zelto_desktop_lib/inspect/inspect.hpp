// The facts of one file for the workspace's inspector.
#pragma once

#include <zelto_base/record.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace zelto_desktop_lib::inspect {

struct Facts {
  std::string name;
  std::string path;
  std::string kind;
  std::uint64_t bytes = 0;
  std::optional<std::uint64_t> created;
  std::optional<std::uint64_t> modified;
  bool readonly = false;
  bool hidden = false;
  std::vector<std::pair<std::string, std::string>> meta;
  std::optional<zelto_base::record::Json> video;
};

void to_json(zelto_base::record::Json& j, const Facts& f);

// What other modules read from inside a file. Either may be empty: the facts then have no
// metadata fields or no video record.
struct Readers {
  // Tag, EXIF and document fields by key, read once with the caller's UTC offset.
  std::function<std::optional<std::map<std::string, std::string>>(std::string_view path,
                                                                  std::int32_t utc_offset)>
      fields;
  // The media probe's record of a video.
  std::function<std::optional<zelto_base::record::Json>(std::string_view path)> probe;
};

// The metadata keys shown for a file of this browse kind and extension (lower-case, no
// dot), in order; empty when the file belongs to no group.
std::span<const std::string_view> meta_keys(std::string_view kind, std::string_view extension);

// The last component when it is a normal name, else "".
std::string name_of(std::string_view path);

// Reads the file's metadata (following links) and builds its facts. A path that is not a
// regular file fails with invalid_argument.
std::expected<Facts, std::error_code> inspect(std::string_view path, std::int32_t utc_offset,
                                              const Readers& readers = {});

}  // namespace zelto_desktop_lib::inspect
