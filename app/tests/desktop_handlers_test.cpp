#include "zelto_desktop_lib/desktop.hpp"
#include "zelto_desktop_lib/shell/shell.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace zelto_desktop_lib;

namespace {

struct Log {
  std::vector<std::string> calls;
};

struct FakeWindow : shell::Window {
  explicit FakeWindow(Log& l) : log(l) {}
  Log& log;
  std::expected<void, std::string> set_theme(std::optional<shell::Theme>) override { return {}; }
  std::expected<void, std::string> set_maximized(bool) override { return {}; }
  void bring_forward() override { log.calls.push_back("forward"); }
  void hide() override { log.calls.push_back("hide"); }
};

struct FakeMain : shell::MainThread {
  explicit FakeMain(Log& l) : log(l) {}
  Log& log;
  void post(std::function<void()> work) override { work(); }
  void quit() override { log.calls.push_back("quit"); }
};

struct FakeTray : shell::TrayMenu {
  void relabel(const std::function<std::string(std::string_view)>&) override {}
  bool shown() const override { return true; }
};

}  // namespace

TEST(DesktopHandlers, TrayMenuAndSecondLaunch) {
  Log log;
  AppHandle app;
  app.registry.manage<shell::Window>(std::make_shared<FakeWindow>(log));
  app.registry.manage<shell::MainThread>(std::make_shared<FakeMain>(log));
  app.registry.manage<shell::TrayMenu>(std::make_shared<FakeTray>());
  desktop::on_tray_menu(app, "tray-open");
  desktop::on_tray_menu(app, "tray-other");
  desktop::on_tray_menu(app, "");
  desktop::on_second_instance(app);
  desktop::on_tray_menu(app, "tray-quit");
  EXPECT_EQ(log.calls, (std::vector<std::string>{"forward", "forward", "quit"}));
  // Until the settings store exists the `tray` setting reads as off: closing closes.
  EXPECT_FALSE(desktop::on_window_event(app));
  EXPECT_EQ(log.calls.size(), 3u);
}

TEST(DesktopHandlers, WithoutAWindowNothingHappens) {
  AppHandle app;
  desktop::focus_main(app);
  desktop::on_tray_menu(app, "tray-quit");
  EXPECT_FALSE(desktop::on_window_event(app));
}

TEST(DesktopHandlers, TrayTextsAreKorean) {
  EXPECT_EQ(desktop::tray_text("tray-open"), "젤토 열기");
  EXPECT_EQ(desktop::tray_text("tray-quit"), "끝내기");
  EXPECT_EQ(desktop::tray_text("tray-tip"), "젤토 — 예약 정리가 켜져 있습니다");
}
