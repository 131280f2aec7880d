/*
 * Puts the application together: it finds the data folder, fills the handle's registry with the
 * shared services and pairs the handle with the command table. Commands later fetch these services
 * from the registry by type, so a service must be registered here before a command can use it. The
 * handle is set in the progress slot only after the registry is filled, so events sent through the
 * slot meet a complete application.
 */
#include "zelto_desktop_lib/application.hpp"

#include "zelto_desktop_lib/browse/asset_grants.hpp"
#include "zelto_desktop_lib/browse/opener.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/commands.hpp"
#include "zelto_desktop_lib/core/data_dir.hpp"
#include "zelto_desktop_lib/core/progress.hpp"
#include "zelto_desktop_lib/inspect/inspect.hpp"
#include "zelto_desktop_lib/mcp/server.hpp"
#include "zelto_desktop_lib/play/commands.hpp"
#include "zelto_desktop_lib/rename/inspect_fields.hpp"
#include "zelto_desktop_lib/schedule/scheduler.hpp"
#include "zelto_desktop_lib/shell/config.hpp"
#include "zelto_desktop_lib/update/check.hpp"
#include "zelto_desktop_lib/update/release.hpp"

#include <zelto_platform/keychain.hpp>
#include <zelto_platform/trash.hpp>

namespace zelto_desktop_lib {

std::expected<Application, std::string> make_application() {
  auto dir = data_dir::resolve(data_dir::process_environment());
  // Nothing has been registered yet, so a failure here leaves nothing to undo.
  if (!dir) return std::unexpected(dir.error());
  auto app = std::make_shared<AppHandle>();
  app->registry.manage(std::make_shared<AppState>(*dir));
  app->registry.manage(std::make_shared<browse::AssetGrants>());
  // The type is spelled out because it is the key under which the service is looked up.
  app->registry.manage<browse::Opener>(browse::gio_opener());
  // Every secret of the program lives under the application's identifier.
  app->registry.manage<zelto_platform::keychain::Keychain>(
      zelto_platform::keychain::secret_service(std::string(shell::kIdentifier)));
  app->registry.manage<zelto_platform::trash::Trash>(zelto_platform::trash::gio());
  auto readers = std::make_shared<inspect::Readers>();
  // Both readers are set before the object is registered, so nobody can fetch it half filled.
  readers->fields = renaming::inspect_fields;
  readers->probe = [](std::string_view path) -> std::optional<zelto_base::record::Json> {
    return play::probe_record(path);
  };
  app->registry.manage(std::move(readers));
  app->registry.manage(std::make_shared<mcp::Server>());
  app->registry.manage(std::make_shared<schedule::Scheduler>());
  app->registry.manage(std::make_shared<update::Pending>());
  app->registry.manage(std::make_shared<update::Loop>());
  // Events of emitters that have no handle of their own reach this application.
  progress::app_slot().set(app);
  return Application{build_command_table(), std::move(app)};
}

}  // namespace zelto_desktop_lib
