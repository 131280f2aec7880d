// The entry point zelto_desktop looks up after loading the shell.
#include "zelto_desktop_lib/shell/desktop.hpp"
#include "zelto_desktop_lib/shell/desktop_handlers.hpp"

extern "C" __attribute__((visibility("default"))) int zelto_shell_main() {
  using namespace zelto_desktop_lib;
  return shell::run_desktop(desktop::options());
}
