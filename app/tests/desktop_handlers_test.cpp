/*
 * Drives the handlers for the tray menu, a second launch and the closing of the window against
 * fakes placed in the app registry. FakeWindow and FakeMain write to one shared Log, so a test can
 * compare the order of calls across both, and FakeTray just tells whether the icon is shown. The
 * close test adds a real AppState with a settings folder and a watch channel, from which it reads
 * the hidden flag the handlers send.
 */
#include "zelto_desktop_lib/shell/desktop_handlers.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/shell/shell.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace zelto_desktop_lib;

namespace {

struct Log {
  std::vector<std::string> calls;
};

struct FakeWindow : shell::Window {
  explicit FakeWindow(Log& l) : log(l) {}
  // Held by reference: the Log must outlive the fake, so the tests declare it before the AppHandle
  // that keeps the fake.
  Log& log;
  std::expected<void, std::string> set_theme(std::optional<shell::Theme>) override { return {}; }
  std::expected<bool, std::string> set_maximized(bool) override { return false; }
  void bring_forward() override { log.calls.push_back("forward"); }
  void hide() override { log.calls.push_back("hide"); }
};

struct FakeMain : shell::MainThread {
  explicit FakeMain(Log& l) : log(l) {}
  Log& log;
  // Runs the work at once on the calling thread, so its effects are in the log as soon as post
  // returns.
  void post(std::function<void()> work) override { work(); }
  void quit() override { log.calls.push_back("quit"); }
};

struct FakeTray : shell::TrayMenu {
  bool visible = true;
  void relabel(const std::function<std::string(std::string_view)>&) override {}
  bool shown() const override { return visible; }
};

}  // namespace

TEST(DesktopHandlers, TrayMenuAndSecondLaunch) {
  Log log;
  AppHandle app;
  // The template argument files the fake under the interface type; deduced from the pointer it
  // would be FakeWindow.
  app.registry.manage<shell::Window>(std::make_shared<FakeWindow>(log));
  app.registry.manage<shell::MainThread>(std::make_shared<FakeMain>(log));
  app.registry.manage<shell::TrayMenu>(std::make_shared<FakeTray>());
  desktop::on_tray_menu(app, "tray-open");
  desktop::on_tray_menu(app, "tray-other");
  desktop::on_tray_menu(app, "");
  desktop::on_second_instance(app);
  desktop::on_tray_menu(app, "tray-quit");
  // Five calls leave three entries: tray-open and the second launch each bring the window forward,
  // the unknown and the empty id do nothing, and quit comes last.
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

TEST(DesktopHandlers, CloseHidesToTheTrayByTheSettingReadAtEachClose) {
  char tmpl[] = "/tmp/zelto-close-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  Log log;
  AppHandle app;
  auto state = std::make_shared<AppState>(dir);
  auto [tx, rx] = watch::channel<watch::Message>();
  // The DiskWatch holds the sending end, so what the handlers send through state->watch arrives at
  // rx.
  ASSERT_EQ(state->watch.fill(std::make_unique<watch::DiskWatch>(tx)), nullptr);
  auto tray = std::make_shared<FakeTray>();
  app.registry.manage(state);
  app.registry.manage<shell::Window>(std::make_shared<FakeWindow>(log));
  app.registry.manage<shell::TrayMenu>(tray);
  // Takes messages off the queue up to the first WindowHidden and drops others on the way. nullopt
  // means that the queue ran empty without one.
  auto hidden_flag = [&rx]() -> std::optional<bool> {
    while (auto m = rx.try_recv()) {
      if (auto* h = std::get_if<watch::WindowHidden>(&*m)) return h->hidden;
    }
    return std::nullopt;
  };

  // No settings file: the default keeps the program in the tray.
  EXPECT_TRUE(desktop::on_window_event(app));
  EXPECT_EQ(hidden_flag(), std::optional<bool>(true));
  desktop::on_tray_menu(app, "tray-open");
  EXPECT_EQ(hidden_flag(), std::optional<bool>(false));

  // Without a tray icon nothing could bring the window back: the close goes through.
  tray->visible = false;
  EXPECT_FALSE(desktop::on_window_event(app));
  tray->visible = true;

  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the next close reads it.
  std::ofstream(dir / "settings.json") << R"({"tray": false})";
  EXPECT_FALSE(desktop::on_window_event(app));
  // The queue was last read after tray-open, so this covers both closes that went through: neither
  // sent a flag.
  EXPECT_EQ(hidden_flag(), std::nullopt);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"hide", "forward"}));
  std::filesystem::remove_all(dir);
}
