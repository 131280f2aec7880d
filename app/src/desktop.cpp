#include "zelto_desktop_lib/desktop.hpp"

#include "zelto_desktop_lib/shell/shell.hpp"

#include <map>

namespace zelto_desktop_lib::desktop {

namespace {

// The `tray` setting; closing the window ends the program until the settings store exists.
bool tray_setting(const AppHandle& /*app*/) {
  return false;
}

}  // namespace

void focus_main(AppHandle& app) {
  if (auto window = app.registry.get<shell::Window>()) window->bring_forward();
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
  if (!tray_setting(app)) return false;
  auto tray = app.registry.get<shell::TrayMenu>();
  auto window = app.registry.get<shell::Window>();
  if (!tray || !tray->shown() || !window) return false;
  window->hide();
  return true;
}

std::expected<void, std::string> setup(AppHandle& /*app*/) {
  // The event handle, the disk watch, the settings, the scheduler and the MCP server start
  // here, in that order, as each of them is built.
  return {};
}

std::string tray_text(std::string_view message_id) {
  static const std::map<std::string_view, std::string_view> kKorean = {
      {"tray-open", "젤토 열기"},
      {"tray-quit", "끝내기"},
      {"tray-tip", "젤토 — 예약 정리가 켜져 있습니다"},
  };
  auto it = kKorean.find(message_id);
  return std::string(it == kKorean.end() ? message_id : it->second);
}

shell::DesktopOptions options() {
  shell::DesktopOptions o;
  o.before_tray = setup;
  o.on_close_request = on_window_event;
  o.on_second_instance = on_second_instance;
  o.on_tray_menu = on_tray_menu;
  o.tray_text = tray_text;
  return o;
}

}  // namespace zelto_desktop_lib::desktop
