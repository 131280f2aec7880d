// The kind word of a listed file, which decides the viewer the interface opens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::browse {

// The part of `name` after its last dot, ASCII letters folded; empty without a dot.
std::string extension_of(std::string_view name);

// "text", "image", "subtitle", "audio", "video" or "other", from the extension of `name`
// (ASCII letters folded). A name without a dot, or ending in one, is "other".
std::string_view kind_of(std::string_view name);

// The kind of a listed file: "video" when the scan's file kinds say so for this name and
// size (a large .ts is a video, a small one is code), else kind_of(name).
std::string_view file_kind(std::string_view name, std::uint64_t bytes);

}  // namespace zelto_desktop_lib::browse
