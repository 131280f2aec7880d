/*
 * Reads the rename fields of one file and copies them into a sorted map the caller owns; the
 * optional is set even when no field was found.
 */
#include "zelto_desktop_lib/rename/inspect_fields.hpp"

#include <zelto_rename/read.hpp>

namespace zelto_desktop_lib::renaming {

std::optional<std::map<std::string, std::string>> inspect_fields(std::string_view path,
                                                                 std::int32_t utc_offset) {
  const auto fields = zelto_rename::read::read_fields(path, utc_offset, std::nullopt);
  return std::map<std::string, std::string>(fields.all().begin(), fields.all().end());
}

}  // namespace zelto_desktop_lib::renaming
