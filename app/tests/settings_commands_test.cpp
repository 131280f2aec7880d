// settings_save through the dispatcher: what it stores, and what it tells the disk watch.
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/commands.hpp"
#include "zelto_desktop_lib/core/settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

namespace {

namespace fs = std::filesystem;
using namespace zelto_desktop_lib;

// Runs commands through the real command table and dispatcher against an AppState on a temporary
// folder. Tests can therefore check both the answer text and what settings::load reads back from
// disk.
class SettingsCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelto-setcmd-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    state_ = std::make_shared<AppState>(dir_);
    app_->registry.manage(state_);
    dispatcher_ = std::make_unique<Dispatcher>(build_command_table(), app_, runtime_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Turns the asynchronous dispatch into a blocking call. The reply callback holds a reference to
  // the local promise, so the function must wait in get() before it returns. The args must be
  // valid JSON, because the parse result is dereferenced unchecked.
  Answer call(const std::string& name, const std::string& args) {
    std::promise<Answer> done;
    auto reply = std::make_shared<ReplyChannel>([&](Answer a) { done.set_value(std::move(a)); });
    dispatcher_->dispatch(CommandCall{name, *zelto_base::json::parse(args), reply});
    return done.get_future().get();
  }

  // Drains the watch channel into a list of messages.
  std::vector<watch::Message> drain(watch::Receiver<watch::Message>& rx) {
    std::vector<watch::Message> out;
    while (auto m = rx.try_recv()) out.push_back(std::move(*m));
    return out;
  }

  fs::path dir_;
  std::shared_ptr<AppHandle> app_ = std::make_shared<AppHandle>();
  std::shared_ptr<Runtime> runtime_ = std::make_shared<Runtime>(1, 1);
  std::shared_ptr<AppState> state_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

TEST_F(SettingsCommands, PartialSaveKeepsTheStoredValues) {
  ASSERT_TRUE(
      call("settings_save", R"({"cacheMinutes":60,"tray":false,"watch":false,"exclude":["/a"]})")
          .ok());
  Answer a = call("settings_save", R"({"cacheMinutes":0,"networkAsk":false})");
  ASSERT_TRUE(a.ok());
  // The 0 minutes are raised to the minimum of 1. The request names neither tray, watch nor
  // exclude, so these keep the values of the first save instead of going back to defaults.
  EXPECT_EQ(
      a.text,
      R"({"cache_minutes":1,"cache_entries":0,"tray":false,"watch":false,"exclude":["/a"],"network_ask":false})");
  EXPECT_EQ(call("settings_get", "{}").text, a.text);
}

TEST_F(SettingsCommands, McpSettingsSurviveASave) {
  settings::Settings s;
  s.mcp_enabled = true;
  s.mcp_port = 4100;
  ASSERT_TRUE(settings::save(dir_, s));
  // The request has no MCP members, so the command has to start from the stored settings. Starting
  // from defaults would lose both the flag and port 4100.
  ASSERT_TRUE(call("settings_save", R"({"cacheMinutes":5})").ok());
  const auto back = settings::load(dir_);
  EXPECT_TRUE(back.mcp_enabled);
  EXPECT_EQ(back.mcp_port, 4100);
}

TEST_F(SettingsCommands, ExclusionsAreTrimmedAndDeduplicated) {
  // U+3000 and U+00A0 count as white space too.
  Answer a = call(
      "settings_save",
      R"({"cacheMinutes":5,"exclude":["  /Volumes/Media  ","","   ","/Volumes/Media/","\u3000/x\u00a0","/x/./"]})");
  ASSERT_TRUE(a.ok());
  // Six entries become two: the blank ones are dropped, "/Volumes/Media/" equals the first entry
  // once its trailing slash is gone, and "/x/./" reduces to the "/x" already taken from the entry
  // with Unicode spaces.
  EXPECT_EQ(settings::load(dir_).exclude, (std::vector<std::string>{"/Volumes/Media", "/x"}));
}

TEST_F(SettingsCommands, TellsTheWatchWhatChangedAndWhetherToWatch) {
  // Saved before the watch is filled in, so this call sets the old list without leaving messages
  // in the channel.
  ASSERT_TRUE(call("settings_save", R"({"cacheMinutes":5,"exclude":["/keep","/old"]})").ok());
  auto [tx, rx] = watch::channel<watch::Message>();
  ASSERT_EQ(state_->watch.fill(std::make_unique<watch::DiskWatch>(tx)), nullptr);

  ASSERT_TRUE(
      call("settings_save", R"({"cacheMinutes":5,"watch":false,"exclude":["/new","/keep"]})").ok());
  auto msgs = drain(rx);
  ASSERT_EQ(msgs.size(), 3u);
  const auto* touched = std::get_if<watch::Touched>(&msgs[0]);
  ASSERT_NE(touched, nullptr);
  // Only the difference between the lists is reported: "/new" was added and "/old" removed, while
  // "/keep" is in both and stays out.
  EXPECT_EQ(touched->paths, (std::vector<fs::path>{"/new", "/old"}));
  EXPECT_EQ(touched->grace, std::chrono::seconds(5));
  EXPECT_TRUE(std::holds_alternative<watch::Roots>(msgs[1]));
  const auto* enabled = std::get_if<watch::Enabled>(&msgs[2]);
  ASSERT_NE(enabled, nullptr);
  EXPECT_FALSE(enabled->on);

  // Nothing changed in the list: no refresh, only the enabled message.
  ASSERT_TRUE(call("settings_save", R"({"cacheMinutes":5})").ok());
  msgs = drain(rx);
  ASSERT_EQ(msgs.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<watch::Enabled>(msgs[0]));
  EXPECT_FALSE(std::get<watch::Enabled>(msgs[0]).on);
}

TEST_F(SettingsCommands, FailedSaveAnswersTheErrorAndTouchesNothing) {
  // With a regular file in place of the folder, the save fails with the system's "Not a directory"
  // error.
  fs::remove_all(dir_);
  { std::ofstream(dir_) << "a file where the folder should be"; }
  auto [tx, rx] = watch::channel<watch::Message>();
  // The watch is connected, so an empty channel at the end proves that nothing was sent, not that
  // nobody was listening.
  state_->watch.fill(std::make_unique<watch::DiskWatch>(tx));
  Answer a = call("settings_save", R"({"cacheMinutes":5,"exclude":["/x"]})");
  ASSERT_EQ(a.kind, Answer::Kind::api_error);
  EXPECT_EQ(a.error.code, "err-generic");
  EXPECT_EQ(a.error.detail, "Not a directory");
  EXPECT_TRUE(drain(rx).empty());
  fs::remove(dir_);
}

TEST_F(SettingsCommands, CancelScanMovesTheCounter) {
  // The token stands for a walk in progress, and cancel_scan must make exactly this earlier token
  // count as cancelled.
  const auto token = state_->start_walk();
  Answer a = call("cancel_scan", "{}");
  EXPECT_EQ(a.text, "null");
  EXPECT_TRUE(state_->walk_cancelled(token));
}

}  // namespace
