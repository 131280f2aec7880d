/*
 * Tests the export client against a scripted local HTTP server that logs each request. They cover
 * token checks, headers and bodies, the mapping of failures to error kinds, retry delays and
 * cancellation. Most retry tests inject FakeClock so that waits pass without real time, whereas
 * the cancellation test uses the client's own clock and measures elapsed time.
 */
#include "zelto_export/client.hpp"

#include <zelto_testsupport/fake_http.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zelto_export;
using client::Json;
using client::Method;
using zelto_testsupport::FakeHttp;
using zelto_testsupport::has_header;
using zelto_testsupport::header_of;
using Kind = ExportError::Kind;

// A clock that only moves when the client sleeps.
struct FakeClock {
  std::chrono::steady_clock::time_point at{};
  std::chrono::milliseconds slept{0};
  // Stays fixed while the client sleeps, so a reset header given as a Unix time yields the same
  // wait on each retry.
  std::int64_t unix_seconds = 1'900'000'000;

  // The callbacks capture this, so the FakeClock must outlive the clients that use it.
  client::Clock clock() {
    client::Clock c;
    c.now = [this] { return at; };
    c.sleep = [this](std::chrono::milliseconds d) {
      at += d;
      slept += d;
    };
    c.unix_now = [this] { return std::optional<std::int64_t>(unix_seconds); };
    return c;
  }
};

// The token is padded with spaces on purpose; HeadersAndBodies then expects "Bearer tok-1".
// Without a fake the client keeps its own clock.
client::Client make(Target kind, const std::string& base, FakeClock* fake = nullptr) {
  auto c = client::Client::make(kind, base, " tok-1 ", std::chrono::seconds(20));
  EXPECT_TRUE(c);
  if (fake) c->clock = fake->clock();
  return *c;
}

TEST(ExportClient, TokensAreTrimmedAndChecked) {
  EXPECT_EQ(client::Client::make(Target::Miro, "https://x", "  ab\n", {})->authorization,
            "Bearer ab");
  // Empty or blank tokens, and tokens with inner white space or control characters, are refused.
  // The list includes the Unicode no-break space, line separator and next-line character, which an
  // ASCII-only check would let through.
  for (const char* bad : {"", "   ", "a b", "a\tb", "a\u00A0b", "a\u2028b", "a\u0085b", "a\x7f"}) {
    auto c = client::Client::make(Target::Miro, "https://x", bad, {});
    ASSERT_FALSE(c) << bad;
    EXPECT_EQ(c.error().kind, Kind::unauthorized);
  }
}

TEST(ExportClient, HeadersAndBodies) {
  FakeHttp fake;
  ASSERT_TRUE(fake.ok()) << fake.error();
  // One reply without a path serves all four requests.
  fake.script(Json::array({Json{{"body", Json{{"ok", true}}}}}));
  Progress progress;
  // The extra slashes must be dropped from the base, or the logged path would not be exactly
  // "/v1/pages".
  auto notion = make(Target::Notion, fake.base() + "//");
  auto miro = make(Target::Miro, fake.base());
  Json body = Json::object();
  body["a"] = 1;
  ASSERT_TRUE(client::request(notion, progress, Method::POST, "/v1/pages?x=1", body));
  ASSERT_TRUE(client::request(miro, progress, Method::POST, "/v2/boards"));
  ASSERT_TRUE(client::request(miro, progress, Method::GET, "/v2/boards/b", body));
  ASSERT_TRUE(client::request(miro, progress, Method::PATCH, "/p", body));
  auto log = fake.log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0]["path"], "/v1/pages");
  EXPECT_EQ(log[0]["query"], "x=1");
  // The Notion body is expected with two-space indentation, so the comparison is on exact text
  // rather than on parsed JSON.
  EXPECT_EQ(log[0]["body"], "{\n  \"a\": 1\n}");
  EXPECT_EQ(header_of(log[0], "content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(header_of(log[0], "Notion-Version"), "2026-12-01");
  for (const auto& e : log) {
    EXPECT_EQ(header_of(e, "Authorization"), "Bearer tok-1");
    EXPECT_EQ(header_of(e, "Accept"), "application/json");
    EXPECT_EQ(header_of(e, "User-Agent"), "zelto/1.1.0");
  }
  // A POST without a body still sends an empty object.
  EXPECT_EQ(log[1]["body"], "{}");
  EXPECT_EQ(header_of(log[1], "content-type"), "application/json");
  EXPECT_FALSE(has_header(log[1], "Notion-Version"));
  EXPECT_EQ(log[2]["method"], "GET");
  // The body passed to this GET must not be sent, nor may a content type.
  EXPECT_EQ(log[2]["body"], "");
  EXPECT_FALSE(has_header(log[2], "content-type"));
  EXPECT_EQ(log[3]["method"], "PATCH");
}

TEST(ExportClient, FailuresBecomeExportErrors) {
  FakeHttp fake;
  ASSERT_TRUE(fake.ok());
  // Longer than the 200 characters expected in the message, so the cut is visible. The reply also
  // pads it with spaces, which shows that trimming comes before cutting.
  const std::string long_text(300, 'e');
  fake.script(Json::array({
      Json{{"path", "/404"},
           {"status", 404},
           {"body", Json{{"code", "object_not_found"}, {"message", "gone"}}}},
      Json{{"path", "/500"}, {"status", 500}, {"body", "  " + long_text + "  "}},
      Json{{"path", "/401"}, {"status", 401}, {"body", "{}"}},
      Json{{"path", "/302"}, {"status", 302}, {"headers", Json{{"Location", "/ok"}}}},
      Json{{"path", "/blocked"},
           {"status", 429},
           {"body", Json{{"code", "public_api_request_blocked"}}}},
      Json{{"path", "/ok"}, {"body", "not json"}},
  }));
  Progress progress;
  auto c = make(Target::Miro, fake.base());
  auto r404 = client::request(c, progress, Method::GET, "/404");
  EXPECT_EQ(r404.error().display(), "서비스 오류 (HTTP 404 object_not_found): gone");
  auto r500 = client::request(c, progress, Method::GET, "/500");
  // This reply has no error code, so the space before the bracket stays with nothing after it.
  EXPECT_EQ(r500.error().display(), "서비스 오류 (HTTP 500 ): " + std::string(200, 'e'));
  EXPECT_EQ(client::request(c, progress, Method::GET, "/401").error().kind, Kind::unauthorized);
  auto r302 = client::request(c, progress, Method::GET, "/302");
  EXPECT_EQ(r302.error().status, 302);
  // A 429 is normally retried, but this error code makes it final; the log count below confirms a
  // single request.
  auto blocked = client::request(c, progress, Method::GET, "/blocked");
  EXPECT_EQ(blocked.error().status, 429);
  // A successful reply that is not JSON gives null instead of an error.
  EXPECT_EQ(client::request(c, progress, Method::GET, "/ok").value(), Json(nullptr));
  EXPECT_EQ(fake.log().size(), 6u);  // nothing retried, no redirect followed

  auto plain = make(Target::Miro, "http://example.invalid");
  auto refused = client::request(plain, progress, Method::GET, "/x");
  EXPECT_EQ(refused.error().kind, Kind::connection);
  auto dead = make(Target::Miro, "http://127.0.0.1:1");
  EXPECT_EQ(client::request(dead, progress, Method::GET, "/x").error().kind, Kind::connection);
}

TEST(ExportClient, RetryDelays) {
  using std::chrono::seconds;
  const std::int64_t now = 1'900'000'000;
  struct Case {
    std::optional<std::string_view> retry_after, reset;
    int attempt;
    seconds delay;
  };
  // A numeric retry-after wins over reset and is capped at 60 seconds. A small reset value is a
  // wait in seconds, while a large one is a Unix time: 1900000005 minus now is 5. A reset of zero
  // or in the past gives one second. Unusable values fall back to doubling by attempt: 1, 2, 4.
  const std::vector<Case> cases = {
      {"120", std::nullopt, 0, seconds(60)},
      {" +7 ", "30", 0, seconds(7)},
      {"0", std::nullopt, 2, seconds(0)},
      {std::nullopt, "30", 0, seconds(30)},
      {std::nullopt, "1900000005", 0, seconds(5)},
      {std::nullopt, "1899999000", 0, seconds(1)},
      {std::nullopt, "0", 0, seconds(1)},
      {"Wed, 21 Oct 2026 07:28:00 GMT", std::nullopt, 1, seconds(2)},
      {"+", "", 2, seconds(4)},
      {std::nullopt, std::nullopt, 0, seconds(1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(client::retry_delay(c.retry_after, c.reset, c.attempt, now), c.delay)
        << c.retry_after.value_or("-") << " " << c.reset.value_or("-");
  }
}

TEST(ExportClient, RetriesSlowDownRepliesThreeTimes) {
  FakeHttp fake;
  ASSERT_TRUE(fake.ok());
  struct Case {
    int status;
    Json headers;
    std::chrono::milliseconds slept;
    Kind kind;
  };
  // Without headers the three waits are 1 + 2 + 4 = 7 seconds. With the reset header each wait is
  // 5, as the fake Unix time stands still, so the sum is 15.
  const std::vector<Case> cases = {
      {429, Json::object(), std::chrono::seconds(7), Kind::rate_limited},
      {529, Json::object(), std::chrono::seconds(7), Kind::rate_limited},
      {503, Json::object(), std::chrono::seconds(7), Kind::http},
      {429, Json{{"retry-after", "0"}}, std::chrono::seconds(0), Kind::rate_limited},
      {429, Json{{"x-ratelimit-reset", "1900000005"}}, std::chrono::seconds(15),
       Kind::rate_limited},
  };
  for (const auto& c : cases) {
    fake.reset();
    fake.script(Json::array({Json{{"status", c.status},
                                  {"headers", c.headers},
                                  {"body", Json{{"code", "busy"}, {"message", "later"}}}}}));
    FakeClock clock;
    Progress progress;
    int asked = 0;
    // Always true, so it counts the calls without cancelling.
    progress.hook = [&](const Snapshot&) { return ++asked > 0; };
    auto r =
        client::request(make(Target::Notion, fake.base(), &clock), progress, Method::POST, "/p");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, c.kind) << c.status;
    EXPECT_EQ(clock.slept, c.slept) << c.status << " " << c.headers.dump();
    // The first try plus three retries.
    EXPECT_EQ(fake.log().size(), 4u);
    if (c.kind == Kind::http) {
      EXPECT_EQ(r.error().display(), "서비스 오류 (HTTP 503 busy): later");
    }
    EXPECT_GE(asked, 3);
  }
  // A success after two refusals.
  fake.reset();
  fake.script(
      Json::array({Json{{"status", 503}, {"times", 2}}, Json{{"body", Json{{"id", "p"}}}}}));
  FakeClock clock;
  Progress progress;
  auto ok = client::request(make(Target::Notion, fake.base(), &clock), progress, Method::GET, "/p");
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["id"], "p");
  // Two refusals cost 1 + 2 seconds before the third request succeeds.
  EXPECT_EQ(clock.slept, std::chrono::seconds(3));
}

TEST(ExportClient, CancelEndsALongWaitAtOnce) {
  FakeHttp fake;
  ASSERT_TRUE(fake.ok());
  fake.script(Json::array({Json{{"status", 429}, {"headers", Json{{"retry-after", "60"}}}}}));
  Progress progress;
  int asked = 0;
  std::chrono::steady_clock::time_point waiting;
  // The user cancels on the third look, 400 ms into a 60-second wait.
  progress.hook = [&](const Snapshot&) {
    // Timing starts at the first call of the hook, so connecting to the server is not counted.
    if (asked == 0) waiting = std::chrono::steady_clock::now();
    return ++asked < 3;
  };
  auto r = client::request(make(Target::Miro, fake.base()), progress, Method::GET, "/b");
  const auto took = std::chrono::steady_clock::now() - waiting;
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, Kind::cancelled);
  EXPECT_TRUE(progress.cancelled);
  // Far below the 60 seconds asked for, which shows that the wait is made in short steps with the
  // hook called between them.
  EXPECT_LT(took, std::chrono::seconds(1));
  // Once cancelled, the next wait ends before the hook is asked again.
  auto again = client::request(make(Target::Miro, fake.base()), progress, Method::GET, "/b");
  EXPECT_EQ(again.error().kind, Kind::cancelled);
  // The count is unchanged because Progress remembers the cancellation and answers without the
  // hook.
  EXPECT_EQ(asked, 3);
}

}  // namespace
