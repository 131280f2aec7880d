// Paths compared component by component, with exact (case-sensitive) names: repeated and
// trailing "/" and inner "." components do not count, so a/b, a//b and a/./b/ are equal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::path_parts {

// The components of a path; an absolute path starts with the component "/".
std::vector<std::string_view> components(std::string_view path);

bool same(std::string_view a, std::string_view b);

// One text per path such that two paths are `same` exactly when their texts are equal;
// for hashing large lists of paths.
std::string same_key(std::string_view path);

// True when `path` begins with every component of `base` (so also when they are equal).
bool starts_with(std::string_view path, std::string_view base);

// The text with Unicode White_Space trimmed from both ends.
std::string_view trim_white_space(std::string_view text);

}  // namespace zelto_desktop_lib::path_parts
