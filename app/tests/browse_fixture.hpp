// Shared by the browsing tests: a scratch folder, and the command table with a recording
// event sink, the asset grants and an opener that records instead of launching.
#pragma once

#include "zelto_desktop_lib/browse/asset_grants.hpp"
#include "zelto_desktop_lib/browse/opener.hpp"
#include "zelto_desktop_lib/core/commands.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace browse_test {

namespace fs = std::filesystem;
using namespace zelto_desktop_lib;

// The mutex covers events sent from worker threads. Tests read seen directly, which relies on the
// command having finished.
class RecordingEvents final : public EventSink {
 public:
  void emit(std::string_view event, const nlohmann::ordered_json& payload) override {
    std::lock_guard lock(mu);
    seen.emplace_back(std::string(event), payload);
  }
  std::mutex mu;
  std::vector<std::pair<std::string, nlohmann::ordered_json>> seen;
};

// Stands in for the desktop's opener. Each call is recorded before fail_with is looked at, so a
// test can see what was asked for even when the call fails. An empty fail_with means success.
class FakeOpener final : public browse::Opener {
 public:
  std::expected<void, std::string> open_uri(const std::string& uri) override {
    std::lock_guard lock(mu);
    opened.push_back(uri);
    if (!fail_with.empty()) return std::unexpected(fail_with);
    return {};
  }
  std::expected<void, std::string> reveal(const std::string& path) override {
    std::lock_guard lock(mu);
    revealed.push_back(path);
    if (!fail_with.empty()) return std::unexpected(fail_with);
    return {};
  }
  std::expected<void, std::string> launch_app(const std::string& desktop_id) override {
    std::lock_guard lock(mu);
    launched.push_back(desktop_id);
    if (!fail_with.empty()) return std::unexpected(fail_with);
    return {};
  }
  std::mutex mu;
  std::vector<std::string> opened;
  std::vector<std::string> revealed;
  std::vector<std::string> launched;
  std::string fail_with;
};

class BrowseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/zelto-browse-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    app_->events = events_;
    app_->registry.manage(grants_);
    // The type is named so that the fake is registered as browse::Opener, the interface the
    // commands look up. Deduced from the pointer it would be filed under FakeOpener.
    app_->registry.manage<browse::Opener>(opener_);
    dispatcher_ = std::make_unique<Dispatcher>(build_command_table(), app_, runtime_);
  }
  void TearDown() override {
    std::error_code ec;
    // With the error code, a folder that cannot be removed is left behind instead of throwing out
    // of the teardown.
    fs::remove_all(root_, ec);
  }

  // Turns the asynchronous dispatch into a blocking call: the reply channel fulfils the promise
  // and get() waits for it. The lambda refers to the local promise, which lives long enough
  // because this function does not return before the answer. A command that does not answer would
  // block the test for good.
  Answer call(const std::string& name, const nlohmann::ordered_json& args) {
    std::promise<Answer> done;
    auto reply = std::make_shared<ReplyChannel>([&](Answer a) { done.set_value(std::move(a)); });
    dispatcher_->dispatch(CommandCall{name, *zelto_base::json::parse(args.dump()), reply});
    return done.get_future().get();
  }
  // The reply as JSON; fails the test on an error answer.
  nlohmann::ordered_json ok(const std::string& name, const nlohmann::ordered_json& args) {
    Answer a = call(name, args);
    EXPECT_EQ(a.kind, Answer::Kind::reply) << name << " " << a.rejection().dump();
    // EXPECT does not stop the test, so a null value is returned instead of parsing text that is
    // not a reply.
    if (a.kind != Answer::Kind::reply) return nullptr;
    return nlohmann::ordered_json::parse(a.text);
  }

  static void write(const fs::path& p, std::string_view bytes = "") {
    // Parent folders are created on the way, so tests can write nested files without any
    // preparation.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string at(const std::string& rel) const { return (root_ / rel).string(); }

  fs::path root_;
  std::shared_ptr<AppHandle> app_ = std::make_shared<AppHandle>();
  std::shared_ptr<RecordingEvents> events_ = std::make_shared<RecordingEvents>();
  std::shared_ptr<browse::AssetGrants> grants_ = std::make_shared<browse::AssetGrants>();
  std::shared_ptr<FakeOpener> opener_ = std::make_shared<FakeOpener>();
  std::shared_ptr<Runtime> runtime_ = std::make_shared<Runtime>(1, 2);
  // Declared last and so destroyed first, while the runtime, the application and the services are
  // still alive.
  std::unique_ptr<Dispatcher> dispatcher_;
};

// The names of a listing reply's entries, in order.
inline std::vector<std::string> names(const nlohmann::ordered_json& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e["name"].get<std::string>());
  return out;
}

}  // namespace browse_test
