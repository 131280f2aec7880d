// rules_get and rules_save through the dispatcher: replies, refusals, the store, and the
// rule set that the next view is built with.
#include "view_fixture.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/commands.hpp"
#include "zelto_desktop_lib/view/build.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_read.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>

namespace {

namespace fs = std::filesystem;
using namespace zelto_desktop_lib;

class RulesCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelto-rulescmd-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    state_ = std::make_shared<AppState>(dir_);
    // The commands find their state through the registry, so it has to be there before the first
    // call.
    app_->registry.manage(state_);
    dispatcher_ = std::make_unique<Dispatcher>(build_command_table(), app_, runtime_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Turns the asynchronous reply into a plain return value by waiting on a future; a command that
  // never replies would hang the test. The args must be valid JSON, since the parse result is
  // dereferenced directly.
  Answer call(const std::string& name, const std::string& args) {
    std::promise<Answer> done;
    auto reply = std::make_shared<ReplyChannel>([&](Answer a) { done.set_value(std::move(a)); });
    dispatcher_->dispatch(CommandCall{name, *zelto_base::json::parse(args), reply});
    return done.get_future().get();
  }
  // A failed read gives a text that no saved rule set can equal.
  std::string store() {
    auto t = zelto_base::file_read::whole(dir_ / "rules.json", 1 << 30);
    return t ? *t : "<missing>";
  }

  fs::path dir_;
  std::shared_ptr<AppHandle> app_ = std::make_shared<AppHandle>();
  std::shared_ptr<Runtime> runtime_ = std::make_shared<Runtime>(1, 1);
  std::shared_ptr<AppState> state_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

TEST_F(RulesCommands, SaveRepliesWithTheNormalisedRulesAndGetAgrees) {
  // The save trims the name and puts keywords and tokens in lower case. The clue for the custom
  // category u3 moves into the keywords of u3, and its own category becomes null. The folders list
  // is added although the caller left it out.
  const Answer saved = call("rules_save", R"({"rules":{
      "custom":[{"id":"u3","name":" Board games ","keywords":["Dice"]}],
      "clues":[{"token":"Meeple","category":"u3"}]}})");
  ASSERT_TRUE(saved.ok()) << saved.rejection().dump();
  EXPECT_EQ(saved.text,
            R"({"custom":[{"id":"u3","name":"Board games","keywords":["dice","meeple"]}],)"
            R"("folders":[],"clues":[{"token":"meeple","category":null}]})");
  EXPECT_EQ(call("rules_get", "{}").text, saved.text);
  // A restart reads the same set back.
  AppState again(dir_);
  zelto_base::record::Json j;
  rules::to_json(j, again.rules());
  EXPECT_EQ(zelto_base::record::compact(j), saved.text);
}

TEST_F(RulesCommands, EmptySaveWritesThreeEmptyLists) {
  ASSERT_TRUE(call("rules_save", R"({"rules":{}})").ok());
  EXPECT_EQ(store(), "{\n  \"custom\": [],\n  \"folders\": [],\n  \"clues\": []\n}");
}

TEST_F(RulesCommands, RefusalsLeaveTheStoreAndTheHeldRules) {
  // An accepted save comes first, so that a refused one has both a file and a held set it could
  // wrongly change.
  const Answer first =
      call("rules_save", R"({"rules":{"folders":[{"path":"/a","category":"dev"}]}})");
  ASSERT_TRUE(first.ok());
  const std::string before = store();

  std::string thirteen = R"({"rules":{"custom":[)";
  for (int i = 1; i <= 13; ++i) {
    // The ids stay within u1 to u12: i = 11 gives u12, 12 gives u1 and 13 gives u2 again. The
    // refusal must name the number of entries, although an id is also repeated.
    thirteen += std::string(i > 1 ? "," : "") + R"({"id":"u)" + std::to_string(i % 12 + 1) +
                R"(","name":"n","keywords":[]})";
  }
  thirteen += "]}}";
  struct Case {
    std::string args;
    std::string_view code;
    std::string detail;
  };
  // The last case uses u4, which no custom entry of the same save defines.
  const std::vector<Case> cases = {
      {thirteen, "rules-too-many", R"(TooMany("custom"))"},
      {R"({"rules":{"custom":[{"id":"game","name":"G","keywords":[]}]}})", "rules-bad-name",
       "BadName"},
      {R"({"rules":{"folders":[{"path":"/b","category":"u4"}]}})", "rules-unknown-category",
       R"(UnknownCategory("u4"))"},
  };
  for (const auto& c : cases) {
    const Answer a = call("rules_save", c.args);
    ASSERT_EQ(a.kind, Answer::Kind::api_error) << c.args;
    EXPECT_EQ(a.error.code, c.code);
    EXPECT_EQ(a.error.detail, c.detail);
    EXPECT_EQ(store(), before);
    EXPECT_EQ(call("rules_get", "{}").text, first.text);
  }
  // An argument of the wrong shape is refused before the body runs.
  EXPECT_FALSE(call("rules_save", R"({"rules":{"custom":5}})").ok());
  // Here "rules" itself is missing, which is refused, while an empty rules object is a valid save.
  EXPECT_FALSE(call("rules_save", "{}").ok());
  EXPECT_EQ(store(), before);
}

TEST_F(RulesCommands, StoreThatCannotBeWrittenIsAGenericError) {
  // The data directory is a file here, so nothing can be created under it.
  const fs::path blocker = dir_ / "blocked";
  ASSERT_TRUE(zelto_base::atomic_file::write(blocker, "x"));
  // Building the state over a plain file must not fail; the trouble shows only when a save tries
  // to write.
  auto state = std::make_shared<AppState>(blocker);
  auto app = std::make_shared<AppHandle>();
  app->registry.manage(state);
  Dispatcher d(build_command_table(), app, runtime_);
  std::promise<Answer> done;
  auto reply = std::make_shared<ReplyChannel>([&](Answer a) { done.set_value(std::move(a)); });
  d.dispatch(CommandCall{"rules_save", *zelto_base::json::parse(R"({"rules":{}})"), reply});
  const Answer a = done.get_future().get();
  ASSERT_EQ(a.kind, Answer::Kind::api_error);
  EXPECT_EQ(a.error.code, "err-generic");
  // The code is generic, so the detail has to carry the cause; its wording is left open here.
  EXPECT_FALSE(a.error.detail.empty());
}

TEST_F(RulesCommands, SavedFolderRuleShapesTheNextView) {
  zelto_desktop_lib::testing::TreeBuilder t;
  const auto root = t.add("/home/ann", std::nullopt);
  t.add("/home/ann/Tunes", root, zelto_desktop_lib::testing::album(10'000'000));
  const auto nodes = t.finish();
  // The rules are read from the state on each call, so the same nodes show the effect of a save
  // made in between.
  auto category_of_tunes = [&] {
    auto v = view::build("/home/ann", nodes, {}, state_->rules());
    EXPECT_TRUE(v.has_value());
    return v && !v->children.empty() ? v->children[0].purpose : std::nullopt;
  };
  EXPECT_EQ(category_of_tunes(), std::optional<std::string_view>("music"));
  // The rule path ends in a slash and the node path does not, yet they must match. The folder rule
  // also has to win over the music purpose that the album content gives.
  ASSERT_TRUE(
      call("rules_save", R"({"rules":{"folders":[{"path":"/home/ann/Tunes/","category":"work"}]}})")
          .ok());
  EXPECT_EQ(category_of_tunes(), std::optional<std::string_view>("work"));
}

TEST_F(RulesCommands, ConcurrentSavesLeaveTheFileAndTheHeldSetAlike) {
  auto runtime = std::make_shared<Runtime>(8, 1);
  Dispatcher d(build_command_table(), app_, runtime);
  std::vector<std::future<Answer>> answers;
  std::vector<std::shared_ptr<std::promise<Answer>>> promises;
  for (int i = 0; i < 24; ++i) {
    // The reply shares ownership of its promise, which keeps it alive until the answer is set,
    // after this loop pass has ended.
    auto p = std::make_shared<std::promise<Answer>>();
    answers.push_back(p->get_future());
    auto reply = std::make_shared<ReplyChannel>([p](Answer a) { p->set_value(std::move(a)); });
    // Each save names a different folder, /f0 to /f23, so a file from one save and a held set from
    // another would differ.
    const std::string args =
        R"({"rules":{"folders":[{"path":"/f)" + std::to_string(i) + R"(","category":"dev"}]}})";
    d.dispatch(CommandCall{"rules_save", *zelto_base::json::parse(args), reply});
  }
  // All saves must have answered before the comparison. Which one came last is open; the file and
  // the memory only have to agree on it.
  for (auto& a : answers) ASSERT_TRUE(a.get().ok());
  zelto_base::record::Json held, stored;
  rules::to_json(held, state_->rules());
  // A fresh AppState reads the file, so this side shows what is on disk.
  rules::to_json(stored, AppState(dir_).rules());
  EXPECT_EQ(held, stored);
}

}  // namespace
