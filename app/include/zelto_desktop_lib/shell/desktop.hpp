// The desktop application: start-up in its fixed order, the main window over the page
// protocol, the command bridge, the tray and the GTK main loop on the main thread.
#pragma once

#include "zelto_desktop_lib/dispatch.hpp"
#include "zelto_desktop_lib/shell/page_protocol.hpp"

#include <functional>

namespace zelto_desktop_lib::shell {

struct DesktopOptions {
  const AssetTable* assets = &embedded_assets();
  // Adds commands or shared objects before the first call is dispatched.
  std::function<void(CommandTable&, AppHandle&)> extend;
  // Whether closing the main window only hides it to the tray (the `tray` setting).
  std::function<bool()> keep_in_tray = [] { return false; };
};

// Returns the process exit code: 0 after "tray-quit" or the last window closing, 0 for a
// second launch handed to the running instance, 101 when start-up fails.
int run_desktop(const DesktopOptions& options);

}  // namespace zelto_desktop_lib::shell
