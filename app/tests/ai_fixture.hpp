// The AI commands through the real table and dispatcher, with a data folder of their own
// and an in-memory keychain.
#pragma once

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/commands.hpp"

#include <zelto_platform/keychain.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

namespace zelto_desktop_lib::ai_test {

class AiCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelto-ai-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    dir_ = root_ / "data";  // not there yet: the first save makes it
    app_->registry.manage(std::make_shared<AppState>(dir_));
    app_->registry.manage<zelto_platform::keychain::Keychain>(keychain_);
    dispatcher_ = std::make_unique<Dispatcher>(build_command_table(), app_, runtime_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  Answer call(const std::string& name, const nlohmann::json& args) {
    std::promise<Answer> done;
    auto reply = std::make_shared<ReplyChannel>([&](Answer a) { done.set_value(std::move(a)); });
    dispatcher_->dispatch(CommandCall{name, *zelto_base::json::parse(args.dump()), reply});
    return done.get_future().get();
  }

  // The reply as JSON; an error record or a refusal fails the test.
  nlohmann::json ok(const std::string& name, const nlohmann::json& args) {
    Answer a = call(name, args);
    EXPECT_TRUE(a.ok()) << name << ": " << a.rejection().dump();
    return a.ok() ? nlohmann::json::parse(a.text) : nlohmann::json();
  }

  std::filesystem::path root_;
  std::filesystem::path dir_;
  std::shared_ptr<zelto_platform::keychain::MemoryKeychain> keychain_ =
      std::make_shared<zelto_platform::keychain::MemoryKeychain>();
  std::shared_ptr<AppHandle> app_ = std::make_shared<AppHandle>();
  std::shared_ptr<Runtime> runtime_ = std::make_shared<Runtime>(2, 4);
  std::unique_ptr<Dispatcher> dispatcher_;
};

}  // namespace zelto_desktop_lib::ai_test
