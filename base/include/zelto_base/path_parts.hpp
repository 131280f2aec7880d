// Paths compared component by component, with exact (case-sensitive) names: repeated and
// trailing "/" and inner "." components do not count, so a/b, a//b and a/./b/ are equal.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_base::path_parts {

// The components of a path; an absolute path starts with the component "/".
std::vector<std::string_view> components(std::string_view path);

bool same(std::string_view a, std::string_view b);

// One text per path such that two paths are `same` exactly when their texts are equal;
// for hashing large lists of paths.
std::string same_key(std::string_view path);

// True when `path` begins with every component of `base` (so also when they are equal).
bool starts_with(std::string_view path, std::string_view base);

// Orders paths by their components: the root "/" before ".", "." before "..", ".." before
// any name, names as unsigned bytes, and a proper prefix first; so /a/b comes before /a-b.
std::strong_ordering compare(std::string_view a, std::string_view b);

// The last component when it is an ordinary name: none for "/", "", "." and a path
// ending in "..".
std::optional<std::string_view> file_name(std::string_view path);

// The text in front of the last component when that is an ordinary name: "/a/" for
// "/a/b/", "" for "b"; none for "/", "", "." and a path ending in "..".
std::optional<std::string_view> before_name(std::string_view path);

// `rel` appended to `base` with one separator; an absolute `rel` replaces `base`.
std::string join(std::string_view base, std::string_view rel);

}  // namespace zelto_base::path_parts
