/*
 * Makes the key under which paths are compared, from their lossy text form.
 */
#include "zelto_desktop_lib/cache/key.hpp"

#include "zelto_base/path_text.hpp"

namespace zelto_desktop_lib::cache {

std::string key(std::string_view path) {
  return zelto_base::path_text::key(zelto_base::path_text::lossy(path));
}

}  // namespace zelto_desktop_lib::cache
