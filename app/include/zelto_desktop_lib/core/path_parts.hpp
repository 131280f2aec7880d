// Paths compared component by component (zelto_base::path_parts), and the trimming of
// texts typed by the user.
#pragma once

#include <zelto_base/path_parts.hpp>

#include <string_view>

namespace zelto_desktop_lib::path_parts {

using zelto_base::path_parts::components;
using zelto_base::path_parts::same;
using zelto_base::path_parts::starts_with;
using zelto_base::path_parts::same_key;

// The text with Unicode White_Space trimmed from both ends.
std::string_view trim_white_space(std::string_view text);

}  // namespace zelto_desktop_lib::path_parts
