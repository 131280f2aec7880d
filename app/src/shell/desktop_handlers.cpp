#include "zelto_desktop_lib/shell/desktop_handlers.hpp"

#include "zelto_desktop_lib/browse/asset_grants.hpp"
#include "zelto_desktop_lib/browse/opener.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/settings.hpp"
#include "zelto_desktop_lib/mcp/server.hpp"
#include "zelto_desktop_lib/schedule/scheduler.hpp"
#include "zelto_desktop_lib/shell/shell.hpp"
#include "zelto_desktop_lib/update/check.hpp"
#include "zelto_desktop_lib/update/install.hpp"
#include "zelto_desktop_lib/watch/disk_watch.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_i18n/i18n.hpp>

namespace zelto_desktop_lib::desktop {

namespace {

// Tells the disk watch whether the main window is hidden, when the watch runs.
void tell_watch_hidden(const AppHandle& app, bool hidden) {
  auto state = app.registry.get<AppState>();
  if (!state) return;
  if (auto* watch = state->watch.get()) watch->send(watch::WindowHidden{hidden});
}

}  // namespace

void focus_main(AppHandle& app) {
  if (auto window = app.registry.get<shell::Window>()) window->bring_forward();
  tell_watch_hidden(app, false);
}

void on_second_instance(AppHandle& app) {
  focus_main(app);
}

void on_tray_menu(AppHandle& app, std::string_view item) {
  if (item == "tray-open") focus_main(app);
  if (item == "tray-quit") {
    if (auto main = app.registry.get<shell::MainThread>()) main->quit();
  }
}

bool on_window_event(AppHandle& app) {
  auto state = app.registry.get<AppState>();
  // Read afresh at every close, so that a changed setting holds at once.
  if (!state || !settings::load(state->data_dir()).tray) return false;
  auto tray = app.registry.get<shell::TrayMenu>();
  auto window = app.registry.get<shell::Window>();
  if (!tray || !tray->shown() || !window) return false;
  window->hide();
  tell_watch_hidden(app, true);
  return true;
}

std::expected<void, std::string> setup(AppHandle& app) {
  // The event handle, the disk watch, the settings, the scheduler and the MCP server start
  // here, in that order, as each of them is built.
  if (auto state = app.registry.get<AppState>()) watch::start_for(*state, app);
  if (auto scheduler = app.registry.get<schedule::Scheduler>()) scheduler->start(app);
  mcp::apply(app);
  if (auto loop = app.registry.get<update::Loop>()) loop->start();
  update::remove_leftovers();
  return {};
}

std::string tray_text(std::string_view message_id) {
  return zelto_i18n::I18n(zelto_i18n::Locale::Korean).t(message_id);
}

shell::DesktopOptions options() {
  shell::DesktopOptions o;
  o.before_tray = setup;
  o.on_close_request = on_window_event;
  o.on_second_instance = on_second_instance;
  o.on_tray_menu = on_tray_menu;
  o.tray_text = tray_text;
  o.asset_allows = [](AppHandle& app, const std::filesystem::path& resolved) {
    auto grants = app.registry.get<browse::AssetGrants>();
    return grants && grants->allows(resolved);
  };
  o.grant_dropped = [](AppHandle& app, const std::filesystem::path& path, bool folder) {
    if (auto grants = app.registry.get<browse::AssetGrants>()) {
      folder ? grants->grant_tree(path) : grants->grant_file(path);
    }
  };
  o.open_link = [](AppHandle& app, const std::string& uri) {
    if (auto opener = app.registry.get<browse::Opener>()) (void)opener->open_uri(uri);
  };
  o.web_data_dir = [](const AppHandle& app) -> std::filesystem::path {
    auto state = app.registry.get<AppState>();
    if (!state) return {};
    // Made here, 0700 like every data folder, before WebKit makes them readable by all; when
    // they cannot be made the page's storage lives in memory.
    const auto dir = state->data_dir() / "webview";
    for (const char* part : {"data", "cache"}) {
      if (!zelto_base::atomic_file::make_dirs(dir / part, 0700)) return {};
    }
    return dir;
  };
  return o;
}

}  // namespace zelto_desktop_lib::desktop
