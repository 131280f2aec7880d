// Small PNG previews of pictures for the photo strip.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::browse {

// The picture at `path` scaled to fit `size` x `size` (never enlarged), as PNG bytes;
// none when the path is not a regular file the image library can read, or size is 0.
std::optional<std::vector<std::uint8_t>> thumbnail(std::string_view path, std::uint32_t size);

}  // namespace zelto_desktop_lib::browse
