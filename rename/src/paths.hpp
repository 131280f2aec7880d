// Path text helpers of the renamer: paths here are UTF-8 text, compared component by
// component as the file system would.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelto_rename::paths {

// The path without its last component ("/" for "/a", "" for "a").
std::string_view parent(std::string_view path);

// The last component; empty for "/", "" and a path ending in "." or "..".
std::string_view file_name(std::string_view path);

// The components without empty ones and ".", after a leading "/" when absolute.
std::vector<std::string_view> components(std::string_view path);

bool same(std::string_view a, std::string_view b);

// Negative, zero or positive, comparing the components' bytes in turn.
int compare(std::string_view a, std::string_view b);

}  // namespace zelto_rename::paths
