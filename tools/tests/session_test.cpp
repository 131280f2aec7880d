/*
 * Feeds whole sessions through run_session on in-memory streams and checks the JSON lines that
 * come out. Each call to run builds its own table, app handle, dispatcher and runtime, so no state
 * passes from one call to the next. The tests look answers up by id and not by position, so they
 * hold whatever order the commands finish in.
 */
#include "test_commands.hpp"
#include "zelto_invoke/invoke.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <sstream>

using namespace zelto_desktop_lib;

namespace {

std::vector<nlohmann::json> run(const std::string& input) {
  CommandTable table;
  zelto_invoke::testing::add_test_commands(table);
  auto app = std::make_shared<AppHandle>();
  Dispatcher dispatcher(std::move(table), app, std::make_shared<Runtime>(4, 16));
  std::istringstream in(input);
  std::ostringstream out;
  // The write function exists only once the session hands it over, so the sink is installed in
  // this callback. The dispatcher was given the same app handle, which is how a command's emit
  // reaches this output.
  zelto_invoke::run_session(dispatcher, in, out, [&](std::function<void(std::string_view)> write) {
    struct Sink final : EventSink {
      std::function<void(std::string_view)> write;
      void emit(std::string_view event, const Json& payload) override {
        Json j;
        j["event"] = std::string(event);
        j["payload"] = payload;
        write(zelto_base::record::compact(j));
      }
    };
    auto sink = std::make_shared<Sink>();
    sink->write = std::move(write);
    app->events = sink;
  });
  std::vector<nlohmann::json> lines;
  std::istringstream result(out.str());
  // parse throws on a line that is not one whole JSON value, so answers mixed together by
  // concurrent writes would fail the test.
  for (std::string line; std::getline(result, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

}  // namespace

TEST(Session, FiveHundredConcurrentRequestsGetFiveHundredAnswers) {
  std::string input;
  for (int i = 0; i < 500; ++i) {
    // Sleeps run from 0 to 6 ms: id 10 asks for 3 ms and must get 3 back, which ties each reply to
    // its own request.
    input += R"({"id":)" + std::to_string(i) + R"(,"cmd":"sleep_blocking","args":{"ms":)" +
             std::to_string(i % 7) + "}}\n";
  }
  const auto lines = run(input);
  ASSERT_EQ(lines.size(), 500u);
  std::set<int> ids;
  for (const auto& l : lines) {
    ids.insert(l["id"].get<int>());
    EXPECT_EQ(l["reply"].get<int>(), l["id"].get<int>() % 7);
  }
  // The set drops duplicates, so 500 lines with 500 distinct ids means no request was answered
  // twice.
  EXPECT_EQ(ids.size(), 500u);
}

TEST(Session, PanicThenNextRequestStillAnswered) {
  const auto lines =
      run("{\"id\":\"a\",\"cmd\":\"panic_blocking\",\"args\":{}}\n"
          "{\"id\":\"t\",\"cmd\":\"panic_task\"}\n");
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) {
    EXPECT_EQ(l["error"]["code"], "err-generic");
    EXPECT_TRUE(
        l["error"]["detail"].get<std::string>().ends_with("panicked with message \"boom\""));
  }
  const auto after =
      run("{\"id\":1,\"cmd\":\"panic_blocking\"}\n"
          "{\"id\":2,\"cmd\":\"count_inline\",\"args\":{}}\n");
  ASSERT_EQ(after.size(), 2u);
  for (const auto& l : after) {
    if (l["id"] == 2) {
      EXPECT_EQ(l["reply"], 1);
    }
  }
}

TEST(Session, RefusalsBadLinesAndEvents) {
  const auto lines =
      run("{\"id\":1,\"cmd\":\"nope\"}\n"
          "not json\n"
          "{\"id\":3,\"cmd\":\"echo_types\",\"args\":{\"name\":\"n\",\"count\":\"2\"}}\n"
          "{\"id\":4,\"cmd\":\"api_fail\"}\n"
          "{\"id\":5,\"cmd\":\"ping_event\"}\n");
  std::map<std::string, nlohmann::json> by_id;
  int events = 0;
  for (const auto& l : lines) {
    if (l.contains("event")) {
      ++events;
      EXPECT_EQ(l["event"], "test-event");
    } else {
      // dump turns the id into its JSON text, so 1 is stored under "1" and a null id, as the
      // unparsable line gets, under "null".
      by_id[l["id"].dump()] = l;
    }
  }
  EXPECT_EQ(events, 1);
  EXPECT_EQ(by_id["1"]["error"], "Command nope not found");
  EXPECT_TRUE(by_id["null"]["error"].is_string());
  EXPECT_EQ(
      by_id["3"]["error"],
      "invalid args `count` for command `echo_types`: invalid type: string \"2\", expected u32");
  EXPECT_EQ(by_id["4"]["error"], (nlohmann::json{{"code", "ai-not-connected"}, {"detail", ""}}));
  EXPECT_TRUE(by_id["5"]["reply"].is_null());
}
