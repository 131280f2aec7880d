/*
 * Sends calls through a real Dispatcher and checks the answers: argument errors, JSON and raw byte
 * replies, missing state, and exceptions thrown by the work. Fixture registers task, blocking and
 * inline commands whose bodies do little beyond reading their arguments, so the answers show how
 * the dispatcher and Args behave. Each call goes in as a CommandCall with its own ReplyChannel,
 * and the test thread waits on a future until that channel answers.
 */
#include "zelto_desktop_lib/core/dispatch.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zelto_desktop_lib;

namespace {

// The table is moved into the dispatcher, so commands must be added before that. dispatcher is
// declared last and therefore destroyed first, while app and runtime are still there.
struct Fixture {
  std::shared_ptr<AppHandle> app = std::make_shared<AppHandle>();
  std::shared_ptr<Runtime> runtime = std::make_shared<Runtime>(2, 4);
  std::unique_ptr<Dispatcher> dispatcher;

  Fixture() {
    CommandTable table;
    // Reads its parameters in the order read_text, scan_folder and image_thumb declare theirs.
    table.add(task_command("read_text", [](Args& a) -> Outcome {
      auto path = a.req<std::string>("path");
      if (!path) return std::unexpected(path.error());
      return reply(Json(*path));
    }));
    // A blocking command has two steps: this function reads the arguments and may refuse, and the
    // BlockingWork it returns does the job later. The work captures values and not the Args
    // reference, which it must not rely on by then.
    table.add(blocking_command("scan_folder", [](Args& a) -> std::expected<BlockingWork, Failure> {
      auto root = a.req<std::string>("root");
      if (!root) return std::unexpected(root.error());
      // opt wraps its result twice: the outer layer fails on a wrong type, the inner one is empty
      // when the key is absent or null. The capture below strips the outer layer, so inside the
      // work `fresh` is the optional itself.
      auto fresh = a.opt<bool>("fresh");
      if (!fresh) return std::unexpected(fresh.error());
      return BlockingWork(
          [fresh = *fresh]() -> Outcome { return reply(fresh ? Json(*fresh) : Json("unset")); });
    }));
    table.add(blocking_command("image_thumb", [](Args& a) -> std::expected<BlockingWork, Failure> {
      auto path = a.req<std::string>("path");
      if (!path) return std::unexpected(path.error());
      auto size = a.req<std::uint32_t>("size");
      if (!size) return std::unexpected(size.error());
      return BlockingWork([]() -> Outcome { return Answer::raw({0x89, 'P', 'N', 'G'}); });
    }));
    table.add(task_command("settings_save", [](Args& a) -> Outcome {
      // Read before `tray`, and the first failure returns. For {"tray":"x"} the answer is
      // therefore the missing cacheMinutes, not the wrong type of tray.
      auto cache = a.req<std::uint32_t>("cacheMinutes");
      if (!cache) return std::unexpected(cache.error());
      auto tray = a.opt<bool>("tray");
      if (!tray) return std::unexpected(tray.error());
      return reply(nullptr);
    }));
    table.add(inline_command("cancel_scan", [](Args&) -> Outcome { return reply(nullptr); }));
    table.add(task_command("needs_state", [](Args& a) -> Outcome {
      // State is looked up by its type, here std::string. In the reply, the first star opens the
      // result and the second follows the pointer to the string.
      auto s = a.state<std::string>();
      if (!s) return std::unexpected(s.error());
      return reply(Json(**s));
    }));
    table.add(blocking_command("explode", [](Args&) -> std::expected<BlockingWork, Failure> {
      return BlockingWork([]() -> Outcome { throw std::runtime_error("disk on fire"); });
    }));
    table.add(
        blocking_command("explode_silently", [](Args&) -> std::expected<BlockingWork, Failure> {
          // An int is not a std::exception, so it has no what() text for the answer to quote.
          return BlockingWork([]() -> Outcome { throw 42; });
        }));
    dispatcher = std::make_unique<Dispatcher>(std::move(table), app, runtime);
  }

  Answer call(const std::string& name, const std::string& args_json) {
    auto args = zelto_base::json::parse(args_json);
    EXPECT_TRUE(args) << args_json;
    return call_with(name, std::move(*args));
  }

  // Blocks until the answer comes, so a command that never replied would hang the test. The
  // callback refers to the promise on this stack frame, which get() keeps in place until the value
  // is set. set_value throws when called twice, so this also leans on the channel passing on a
  // single answer.
  Answer call_with(const std::string& name, std::variant<zelto_base::json::Node, Bytes> args) {
    std::promise<Answer> promise;
    auto future = promise.get_future();
    auto reply = std::make_shared<ReplyChannel>([&](Answer a) { promise.set_value(std::move(a)); });
    dispatcher->dispatch(CommandCall{name, std::move(args), reply});
    return future.get();
  }
};

// An api_error keeps its content in `error`, so it is turned into compact JSON here; other kinds
// give their text.
std::string text_of(const Answer& a) {
  if (a.kind == Answer::Kind::api_error) return zelto_base::record::compact(a.error.to_json());
  return a.text;
}

}  // namespace

TEST(Dispatch, ArgumentRefusals) {
  Fixture f;
  struct Case {
    std::string name, args, answer;
  };
  // The texts are compared in full. A number of the right kind but out of range is an "invalid
  // value" (-1 for u32), one of the wrong kind an "invalid type" (2.5). An array has no keys, so
  // its items are not matched by position and the key counts as missing. Command names must match
  // exactly, and the unknown name is echoed as sent: "read_text " leaves two spaces before "not
  // found".
  const std::vector<Case> cases = {
      {"read_text", "{}",
       "invalid args `path` for command `read_text`: command read_text missing required key path"},
      {"read_text", R"({"path":5})",
       "invalid args `path` for command `read_text`: invalid type: integer `5`, expected a string"},
      {"read_text", "[\"/x\"]",
       "invalid args `path` for command `read_text`: command read_text missing required key path"},
      {"scan_folder", R"({"root":"/r","fresh":"yes"})",
       "invalid args `fresh` for command `scan_folder`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"image_thumb", R"({"path":"/p","size":-1})",
       "invalid args `size` for command `image_thumb`: invalid value: integer `-1`, expected u32"},
      {"image_thumb", R"({"path":"/p","size":2.5})",
       "invalid args `size` for command `image_thumb`: invalid type: floating point `2.5`, "
       "expected u32"},
      {"settings_save", R"({"tray":"x"})",
       "invalid args `cacheMinutes` for command `settings_save`: command settings_save missing "
       "required key "
       "cacheMinutes"},
      {"Read_text", "{}", "Command Read_text not found"},
      {"read_text ", "{}", "Command read_text  not found"},
      {"read_tex", "{}", "Command read_tex not found"},
  };
  for (const auto& c : cases) {
    const Answer a = f.call(c.name, c.args);
    EXPECT_EQ(a.kind, Answer::Kind::dispatch_failure) << c.name << " " << c.args;
    EXPECT_EQ(a.text, c.answer);
  }
}

TEST(Dispatch, OptionalAbsentOrNullAndExtraKeysIgnored) {
  Fixture f;
  EXPECT_EQ(text_of(f.call("scan_folder", R"({"root":"/r"})")), "\"unset\"");
  EXPECT_EQ(text_of(f.call("scan_folder", R"({"root":"/r","fresh":null,"other":[1,{}]})")),
            "\"unset\"");
  EXPECT_EQ(text_of(f.call("scan_folder", R"({"root":"/r","fresh":true})")), "true");
  // cancel_scan reads no parameter, so an array payload that read_text would refuse passes here.
  EXPECT_EQ(text_of(f.call("cancel_scan", "[1,2]")), "null");
}

TEST(Dispatch, BytePayloadRefusedForEveryParameter) {
  Fixture f;
  const Answer a = f.call_with("read_text", Bytes{1, 2, 3});
  EXPECT_EQ(a.text,
            "invalid args `path` for command `read_text`: command read_text expected a value for "
            "key path but "
            "the IPC call used a bytes payload");
}

TEST(Dispatch, RawBytesReply) {
  Fixture f;
  const Answer a = f.call("image_thumb", R"({"path":"/p","size":64})");
  ASSERT_EQ(a.kind, Answer::Kind::bytes);
  // The four bytes image_thumb returns, passed on as bytes and not as JSON.
  EXPECT_EQ(a.bytes.size(), 4u);
}

TEST(Dispatch, MissingStateNamesParameterAndCommand) {
  Fixture f;
  const Answer a = f.call("needs_state", "{}");
  ASSERT_EQ(a.kind, Answer::Kind::dispatch_failure);
  EXPECT_NE(a.text.find("`state`"), std::string::npos);
  EXPECT_NE(a.text.find("needs_state"), std::string::npos);
  // Added after the dispatcher was built and after a refused call: the registry is shared and
  // consulted at each call, so the same command now succeeds.
  f.app->registry.manage(std::make_shared<std::string>("here"));
  EXPECT_EQ(text_of(f.call("needs_state", "{}")), "\"here\"");
}

TEST(Dispatch, PanickingWorkAnswersAndDispatchGoesOn) {
  Fixture f;
  const Answer a = f.call("explode", "{}");
  ASSERT_EQ(a.kind, Answer::Kind::api_error);
  EXPECT_EQ(a.error.code, "err-generic");
  // Only the start and the end of the detail are pinned; what stands between them is left open.
  EXPECT_TRUE(a.error.detail.starts_with("task ")) << a.error.detail;
  EXPECT_TRUE(a.error.detail.ends_with(" panicked with message \"disk on fire\""))
      << a.error.detail;
  const Answer b = f.call("explode_silently", "{}");
  EXPECT_TRUE(b.error.detail.ends_with(" panicked")) << b.error.detail;
  // After two throwing commands the same dispatcher must still take a call and answer it.
  EXPECT_EQ(text_of(f.call("read_text", R"({"path":"/still"})")), "\"/still\"");
}

TEST(Dispatch, ReplyChannelAnswersOnce) {
  int answers = 0;
  ReplyChannel channel([&](Answer) { ++answers; });
  channel.answer(Answer::reply(1));
  channel.answer(Answer::reply(2));
  EXPECT_EQ(answers, 1);
}
