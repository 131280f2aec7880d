#include "zelto_invoke/invoke.hpp"

#include <zelto_desktop_lib/entry.hpp>

#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  // Commands such as play_video start the running executable in a helper mode, which
  // here is zelto-invoke itself.
  if (argc > 1) {
    const std::string_view mode = argv[1];
    if (mode == "--play" || mode == "--sysreport-helper") {
      return *zelto_desktop_lib::helper(std::vector<std::string>(argv + 1, argv + argc));
    }
  }
  return zelto_invoke::main(argc, argv, zelto_invoke::real_application);
}
