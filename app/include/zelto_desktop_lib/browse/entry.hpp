// One listed file or folder of folder browsing.
#pragma once

#include <zelto_base/record.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace zelto_desktop_lib::browse {

struct Entry {
  std::string name;
  std::string path;
  bool is_dir = false;
  std::uint64_t bytes = 0;  // a final symbolic link is not followed
  std::optional<std::uint64_t> modified;
  std::string kind;  // "folder", or the file-kind word of the name
};

void to_json(zelto_base::record::Json& j, const Entry& e);

}  // namespace zelto_desktop_lib::browse
