// The desktop application: start-up in its fixed order, the main window over the page
// protocol, the command bridge, the tray and the GTK main loop on the main thread.
#pragma once

#include "zelto_desktop_lib/application.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/shell/page_protocol.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace zelto_desktop_lib::shell {

struct DesktopOptions {
  const AssetTable* assets = &embedded_assets();
  // The command table and the handle with the shared state registered.
  std::function<std::expected<Application, std::string>()> application = make_application;
  // Where the web view keeps the page's storage; none keeps it in memory only.
  std::function<std::filesystem::path(const AppHandle&)> web_data_dir;
  // Adds commands or shared objects before the first call is dispatched.
  std::function<void(CommandTable&, AppHandle&)> extend;
  // The window's close request; true cancels the close (the window was hidden instead).
  std::function<bool(AppHandle&)> on_close_request;
  // A second launch while this instance runs.
  std::function<void(AppHandle&)> on_second_instance;
  // The texts of the tray's menu items and tooltip, by message id.
  std::function<std::string(std::string_view message_id)> tray_text;
  // The run-time grants of the asset protocol: whether a resolved path may be served, and
  // a file or folder the user dropped on the window.
  std::function<bool(AppHandle&, const std::filesystem::path& resolved)> asset_allows;
  std::function<void(AppHandle&, const std::filesystem::path&, bool folder)> grant_dropped;
  // Hands an address to the system's default handler (links clicked in the page).
  std::function<void(AppHandle&, const std::string& uri)> open_link;
  // A tray menu item was chosen.
  std::function<void(AppHandle&, std::string_view item)> on_tray_menu;
  // The setup hook's steps around the tray, run once on the main thread after the main
  // window exists and before the first command is served: what starts before the tray
  // (event handle, disk watch, scheduler, MCP server) and after it (the update loop). A
  // failure ends start-up.
  std::function<std::expected<void, std::string>(AppHandle&)> before_tray;
  std::function<std::expected<void, std::string>(AppHandle&)> after_tray;
};

// Returns the process exit code: 0 after "tray-quit" or the last window closing, 0 for a
// second launch handed to the running instance, 101 when start-up fails.
int run_desktop(const DesktopOptions& options);

}  // namespace zelto_desktop_lib::shell
