// The inspector's metadata fields: everything the renamer's field reader knows of a file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::renaming {

// The fields of `path` read once with the UTC offset in seconds, as the inspector's
// `inspect::Readers::fields` hook.
std::optional<std::map<std::string, std::string>> inspect_fields(std::string_view path,
                                                                 std::int32_t utc_offset);

}  // namespace zelto_desktop_lib::renaming
