/*
 * Picks what the process becomes: helper compares the first argument with the known modes and
 * gives back an exit code, while run starts the desktop shell.
 */
#include "zelto_desktop_lib/entry.hpp"

#include "zelto_desktop_lib/desktop.hpp"
#include "zelto_desktop_lib/shell/mcp_stdio.hpp"

#include <zelto_play/helper.hpp>
#include <zelto_sysreport/helper.hpp>

#include <string_view>

namespace zelto_desktop_lib {

// nullopt means no mode matched, also for an empty list; the program name must not come first in
// args.
std::optional<int> helper(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  const std::string& mode = args.front();
  // Exact, case-sensitive match of the whole argument.
  if (mode == "--play") return zelto_play::helper::helper_main(args);
  if (mode == "--mft-scan") return 2;
  if (mode == "--mcp-stdio") return shell::mcp_stdio::main();
  if (mode == "--sysreport-helper") {
    // This helper gets the arguments after the mode word; the one for --play gets the whole list.
    return zelto_sysreport::helper::helper_main({args.begin() + 1, args.end()});
  }
  return std::nullopt;
}

int run() {
  return shell::run_desktop(desktop::options());
}

}  // namespace zelto_desktop_lib
