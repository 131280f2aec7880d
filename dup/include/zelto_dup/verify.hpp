// Whether a chosen copy is still what the search saw, and how large it is now.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zelto_dup::verify {

// With `is_file`: the size of `path` when it is itself a regular file. Otherwise: the
// regular files' bytes below `path` when it is itself a folder (links never followed,
// unreadable parts skipped, 0 for a folder of empty folders). None in every other case.
std::optional<std::uint64_t> size_of(bool is_file, const std::string& path);

}  // namespace zelto_dup::verify
