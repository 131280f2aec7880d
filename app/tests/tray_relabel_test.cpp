// app_info relabels the tray menu in the interface's language.
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/core/info_commands.hpp"
#include "zelto_desktop_lib/shell/shell.hpp"

#include <gtest/gtest.h>

#include <future>
#include <map>

using namespace zelto_desktop_lib;

namespace {

// Calls the text function at once for both menu ids and keeps the resulting strings, so the
// callback need not outlive `relabel`.
struct RecordingTray : shell::TrayMenu {
  std::map<std::string, std::string> labels;
  void relabel(const std::function<std::string(std::string_view)>& text) override {
    for (const char* id : {"tray-open", "tray-quit"}) labels[id] = text(id);
  }
  bool shown() const override { return true; }
};

// Sends one command and waits for its answer. The callback shares ownership of the promise, so the
// promise lasts as long as the reply channel may still use it.
Answer call(Dispatcher& d, const std::string& name, const std::string& args) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  auto reply =
      std::make_shared<ReplyChannel>([promise](Answer a) { promise->set_value(std::move(a)); });
  d.dispatch(CommandCall{name, *zelto_base::json::parse(args), reply});
  return future.get();
}

}  // namespace

TEST(TrayRelabel, AppInfoSpeaksTheChosenLanguageInTheTray) {
  auto app = std::make_shared<AppHandle>();
  auto tray = std::make_shared<RecordingTray>();
  // Nothing exists at this path, so data saved on the machine cannot influence the result.
  app->registry.manage(std::make_shared<AppState>("/nonexistent/zelto-data"));
  app->registry.manage<shell::TrayMenu>(tray);
  CommandTable table;
  add_info_commands(table);
  Dispatcher d(std::move(table), app, std::make_shared<Runtime>(1, 1));

  ASSERT_TRUE(call(d, "app_info", R"({"lang":"de"})").ok());
  // Read straight after the answer, which means the command must relabel the tray before it
  // replies.
  EXPECT_EQ(tray->labels["tray-open"], "Zelto öffnen");
  EXPECT_EQ(tray->labels["tray-quit"], "Beenden");
  ASSERT_TRUE(call(d, "app_info", R"({"lang":"ru"})").ok());  // none of the eight: Korean
  // The German labels were still in the map, so this shows that an unsupported language writes the
  // Korean ones instead of leaving the previous language in place.
  EXPECT_EQ(tray->labels["tray-open"], "젤토 열기");
  EXPECT_EQ(tray->labels["tray-quit"], "끝내기");
}
