// The application without a window: the command table and a handle with the shared state
// registered, as the desktop start-up builds them. Tools and tests start from here.
#pragma once

#include "zelto_desktop_lib/core/dispatch.hpp"

#include <expected>
#include <memory>
#include <string>

namespace zelto_desktop_lib {

struct Application {
  CommandTable table;
  std::shared_ptr<AppHandle> app;
};

// Resolves the data directory from the environment (ZELTO_DATA_DIR first), registers the
// application state and fills the process's event slot with the handle. Fails only when
// no private data directory can be found.
std::expected<Application, std::string> make_application();

}  // namespace zelto_desktop_lib
