/*
 * Chooses between the helper modes, picked by the first argument, and the normal start, which
 * loads the shell image and runs it.
 */
#include "zelto_desktop_lib/entry.hpp"

#include "zelto_desktop_lib/core/shell_loader.hpp"
#include "zelto_desktop_lib/mcp/stdio_bridge.hpp"

#include <zelto_play/helper.hpp>
#include <zelto_sysreport/helper.hpp>

#include <iostream>
#include <string_view>

namespace zelto_desktop_lib {

// The first element must be the mode, not the program name. No value means that no helper was
// asked for.
std::optional<int> helper(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  const std::string& mode = args.front();
  // Exact, case-sensitive match of the whole argument.
  if (mode == "--play") return zelto_play::helper::helper_main(args);
  if (mode == "--mft-scan") return 2;
  if (mode == "--mcp-stdio") return mcp::stdio_bridge::main();
  if (mode == "--sysreport-helper") {
    // This helper gets the arguments without the mode, while the play helper gets the full list.
    return zelto_sysreport::helper::helper_main({args.begin() + 1, args.end()});
  }
  return std::nullopt;
}

int run(std::span<const std::byte> shell_image) {
  auto shell = shell_loader::load(shell_image);
  if (!shell) {
    std::cerr << "Zelto cannot start its window: " << shell.error() << "\n";
    return 101;
  }
  return shell->run();
}

}  // namespace zelto_desktop_lib
