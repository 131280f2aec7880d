// The update and system report commands that need no outside service.
#include "zelto_desktop_lib/browse/opener.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/core/runtime.hpp"
#include "zelto_desktop_lib/sysreport/commands.hpp"
#include "zelto_desktop_lib/update/commands.hpp"
#include "zelto_desktop_lib/update/release.hpp"

#include <zelto_base/json.hpp>
#include <zelto_base/record.hpp>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zelto_desktop_lib;

// Succeeds without starting anything. The prefix records which method was called, so a test can
// tell an app launch from an opened address or a revealed path.
struct RecordingOpener : browse::Opener {
  std::vector<std::string> calls;
  std::expected<void, std::string> open_uri(const std::string& uri) override {
    calls.push_back("uri " + uri);
    return {};
  }
  std::expected<void, std::string> reveal(const std::string& path) override {
    calls.push_back("reveal " + path);
    return {};
  }
  std::expected<void, std::string> launch_app(const std::string& id) override {
    calls.push_back("app " + id);
    return {};
  }
};

// Wires the update and system commands to a dispatcher. The shared pointers stay reachable, so a
// test can hold a lock or store a package in the very objects the commands work on.
struct Fixture {
  std::shared_ptr<AppHandle> app = std::make_shared<AppHandle>();
  std::shared_ptr<AppState> state = std::make_shared<AppState>("/nonexistent");
  std::shared_ptr<update::Pending> pending = std::make_shared<update::Pending>();
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  std::unique_ptr<Dispatcher> dispatcher;

  Fixture() {
    app->registry.manage(state);
    app->registry.manage(pending);
    // Registered as the interface, so that a lookup of `browse::Opener` reaches the recorder.
    app->registry.manage<browse::Opener>(opener);
    CommandTable table;
    update::add_update_commands(table);
    sysreport::add_sysreport_commands(table);
    dispatcher =
        std::make_unique<Dispatcher>(std::move(table), app, std::make_shared<Runtime>(1, 1));
  }

  // Returns the text of a success or the rejection as compact JSON, so tests compare both as plain
  // strings. It blocks until the command has answered.
  std::string call(const std::string& name, const std::string& args = "{}") {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto future = promise->get_future();
    auto reply =
        std::make_shared<ReplyChannel>([promise](Answer a) { promise->set_value(std::move(a)); });
    dispatcher->dispatch(CommandCall{name, *zelto_base::json::parse(args), reply});
    const Answer a = future.get();
    return a.ok() ? a.text : zelto_base::record::compact(a.rejection());
  }
};

TEST(UpdateApply, BusyDuringAScanKeepsTheDownloadedUpdate) {
  Fixture f;
  // Room for seven bytes, which "package" fills exactly.
  auto package = update::Package::with_room(7);
  ASSERT_TRUE(package.has_value() && package->append("package"));
  f.pending->put({update::Release{"1.2.0", "", "", "https://s/p", "sig"}, std::move(*package)});
  {
    // The test thread holds this lock while it waits for the answer, so a command that waited for
    // the scan to end would deadlock. It has to refuse at once.
    const std::lock_guard scan(f.state->scan_lock);
    EXPECT_EQ(f.call("update_apply"), R"({"code":"update-busy","detail":""})");
  }
  {
    // Marks work in progress until the end of the block, the second reason to refuse.
    WorkGuard undo(f.state->busy);
    EXPECT_EQ(f.call("update_apply"), R"({"code":"update-busy","detail":""})");
  }
  // Neither refusal may use up the download, so the package is still there with all seven bytes.
  ASSERT_TRUE(f.pending->ready_if_newer().has_value());
  EXPECT_EQ(f.pending->ready_if_newer()->bytes, 7u);
  // Not busy any more: the kept package is taken, and a signature that is no minisign text
  // ends the attempt without touching the running program.
  const std::string answer = f.call("update_apply");
  // `rfind` with position 0 tests for a prefix, leaving the detail text open.
  EXPECT_EQ(answer.rfind(R"({"code":"update-failed")", 0), 0u) << answer;
  // The package is taken out before its signature is judged, so a failed attempt uses it up and
  // the next call finds nothing to apply.
  EXPECT_FALSE(f.pending->take().has_value());
  EXPECT_EQ(f.call("update_apply"), R"({"code":"update-none","detail":""})");
}

TEST(SystemReport, NothingIsCollectedHere) {
  Fixture f;
  // Asking for elevation changes nothing: both requests report `elevated` as false.
  for (const char* args : {R"({"elevated":true})", R"({"elevated":false})"}) {
    auto reply = nlohmann::json::parse(f.call("system_report", args));
    EXPECT_EQ(reply["supported"], false);
    EXPECT_EQ(reply["elevated"], false);
    EXPECT_EQ(reply["days"], 30);
    // The time differs from run to run, so only its type is checked.
    EXPECT_TRUE(reply["collected_at"].is_number_unsigned());
    EXPECT_EQ(reply["findings"], nlohmann::json::array());
  }
}

TEST(SystemOpen, OnlyTheStoragePageOpensAndNothingElseStarts) {
  Fixture f;
  // An action without data may be written as a bare string or as an object with a null value; both
  // forms lead to the same launch.
  EXPECT_EQ(f.call("system_open", R"({"action":"open-storage"})"), "null");
  EXPECT_EQ(f.call("system_open", R"({"action":{"open-storage":null}})"), "null");
  EXPECT_EQ(f.opener->calls, (std::vector<std::string>{"app org.gnome.DiskUtility.desktop",
                                                       "app org.gnome.DiskUtility.desktop"}));
  // Cleared so that the empty check after the loop speaks only for the refused actions.
  f.opener->calls.clear();
  for (const char* action : {"open-event-viewer", "open-services", "open-windows-security",
                             "open-windows-update", "open-accounts"}) {
    const std::string answer =
        f.call("system_open", std::string(R"({"action":")") + action + R"("})");
    EXPECT_EQ(answer.rfind(R"({"code":"err-generic")", 0), 0u) << action << ": " << answer;
  }
  EXPECT_TRUE(f.opener->calls.empty());
  // An unknown action already fails while the arguments are read. That rejection is a JSON string,
  // hence the leading quote, whereas the known but unsupported actions above give an object with a
  // code.
  EXPECT_EQ(f.call("system_open", R"({"action":"open-nothing"})").rfind("\"invalid args", 0), 0u);
}

}  // namespace
