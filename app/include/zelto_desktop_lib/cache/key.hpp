// The identity of a scanned root inside the scan cache.
#pragma once

#include <string>
#include <string_view>

namespace zelto_desktop_lib::cache {

// The text of a path (invalid UTF-8 as U+FFFD) without trailing separators; "/" stays "/".
// Compared byte for byte: paths are case-sensitive here.
std::string key(std::string_view path);

}  // namespace zelto_desktop_lib::cache
