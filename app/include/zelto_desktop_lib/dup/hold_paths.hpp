// Where copies set aside by a plan go, and whether a path already lies in such a place.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::dup {

// The home folder joined with `name` when home lies on the volume mounted at `mount`,
// else the mount path joined with `name`. Compared as path keys, byte-exact.
std::string join_on_volume(std::string_view mount, std::string_view name,
                           const std::optional<std::string>& home);

// A folder-name token from an item's name: letters, digits, space, "-" and "." kept,
// runs of anything else as one "_", trimmed, at most 80 characters; "root" when empty.
std::string origin_name(std::string_view name);

// Whether a component of `path` is ".zelto-hold" (ASCII case folded), exactly
// "_dead-links", or exactly one of `extra`.
bool inside_hold(std::string_view path, std::optional<std::span<const std::string>> extra = {});

}  // namespace zelto_desktop_lib::dup
