#include "gtk_shell.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace zelto_desktop_lib::shell {

bool renders_in_software() {
  if (const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE");
      v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0) {
    return true;
  }
  // A GPU shows as a DRM render node the user may open; without one Mesa draws on the CPU.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (std::string_view(name).starts_with("renderD") &&
        ::access(entry.path().c_str(), R_OK | W_OK) == 0) {
      return false;
    }
  }
  return true;
}

}  // namespace zelto_desktop_lib::shell
