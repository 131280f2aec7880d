// Path helpers of the walk. Paths are raw bytes; components are compared byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelto_scan {

// True when every component of `prefix` matches `path` from the start. Repeated
// separators and "." components are ignored; /a/bc is not under /a/b; a path is under itself.
bool path_under(std::string_view path, std::string_view prefix);

// The form the walk keeps paths in: repeated separators and "." components dropped, no
// trailing separator ("/" stays "/"). Relative paths stay relative ("" becomes ".").
std::string normal_path(std::string_view path);

// `folder` joined with one name; `folder` is in normal form.
std::string join_path(std::string_view folder, std::string_view name);

// The folder holding a normal-form path; none for "/" and for a single relative component.
std::optional<std::string_view> parent_path(std::string_view path);

}  // namespace zelto_scan
