/*
 * Hands white space trimming to the zelto_base text helper, so both follow one rule.
 */
#include "zelto_desktop_lib/core/path_parts.hpp"

#include <zelto_base/text.hpp>

#include <cstdint>

namespace zelto_desktop_lib::path_parts {

std::string_view trim_white_space(std::string_view text) {
  return zelto_base::text::trim_white_space(text);
}

}  // namespace zelto_desktop_lib::path_parts
