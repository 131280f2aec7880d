// Path text helpers of the renamer: paths here are UTF-8 text, compared component by
// component (zelto_base::path_parts).
#pragma once

#include <zelto_base/path_parts.hpp>

#include <string_view>

namespace zelto_rename::paths {

using zelto_base::path_parts::components;
using zelto_base::path_parts::join;
using zelto_base::path_parts::same;

// The path without its last component ("/" for "/a", "" for "a").
std::string_view parent(std::string_view path);

// The last component when it is an ordinary name, else empty.
inline std::string_view file_name(std::string_view path) {
  return zelto_base::path_parts::file_name(path).value_or(std::string_view{});
}

// Negative, zero or positive, comparing the components' bytes in turn.
int compare(std::string_view a, std::string_view b);

}  // namespace zelto_rename::paths
