// The HTTP client against a real server on 127.0.0.1 (testsupport/fake_http.py).
#include <zelto_platform/http.hpp>
#include <zelto_testsupport/fake_http.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace zelto_platform::http {
namespace {

using nlohmann::json;
using zelto_testsupport::FakeHttp;
using zelto_testsupport::has_header;
using zelto_testsupport::header_of;
using namespace std::chrono_literals;

// gtest builds a new fixture object for each test, so every test starts with its own server, an
// empty script and an empty log. Tests script the replies, call exchange, then read the log to see
// what really went over the wire. A failed ASSERT in SetUp keeps the test body from running.
class Http : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fake.ok()) << fake.error(); }

  // Starting point for requests to the fixture's server; tests then change the method, body or
  // limits. The 20 s limit only keeps a stuck exchange from hanging the run, and tests about
  // timing set their own.
  Request get(const std::string& path) {
    Request r;
    r.url = fake.base() + path;
    r.timeout = 20s;
    r.proxy = "";  // the machine's proxy settings must not reroute the fake
    return r;
  }

  FakeHttp fake;
};

TEST_F(Http, SendsHeadersInOrderAndTheBody) {
  // The rule names only the path, yet it answers a request for /v1/x?q=1: the query is matched and
  // logged apart from the path.
  fake.script(json::array(
      {{{"path", "/v1/x"},
        {"status", 201},
        {"headers", json::array({json::array({"X-One", "1"}), json::array({"X-Two", " two "})})},
        {"body", "made"}}}));
  Request r = get("/v1/x?q=1");
  r.method = Method::post;
  r.headers = {{"content-type", "application/json"}, {"x-b", "2"}, {"x-a", "1"}, {"x-empty", ""}};
  r.body = R"({"a":1})";
  auto reply = exchange(r);
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  EXPECT_EQ(reply->status, 201);
  EXPECT_EQ(reply->body, "made");
  EXPECT_EQ(header(*reply, "x-one"), "1");
  // Lookup ignores the case of the name, and the blanks around a value are not part of it: " two "
  // was sent and "two" is read.
  EXPECT_EQ(header(*reply, "X-TWO"), "two");
  EXPECT_EQ(header(*reply, "x-missing"), std::nullopt);

  auto log = fake.log();
  ASSERT_EQ(log.size(), 1U);
  EXPECT_EQ(log[0]["method"], "POST");
  EXPECT_EQ(log[0]["path"], "/v1/x");
  EXPECT_EQ(log[0]["query"], "q=1");
  EXPECT_EQ(log[0]["body"], R"({"a":1})");
  EXPECT_EQ(header_of(log[0], "content-type"), "application/json");
  // A header with an empty value must still be sent, not dropped. The absent expect header means
  // the body goes out without first waiting for an interim answer from the server.
  EXPECT_TRUE(has_header(log[0], "x-empty"));
  EXPECT_FALSE(has_header(log[0], "expect"));
  // Our headers keep their order.
  std::vector<std::string> ours;
  for (const auto& h : log[0]["headers"]) {
    const std::string n = h[0];
    // rfind with position 0 is a prefix test. It leaves out headers the client adds itself, and
    // content-type, so only the relative order of the x- headers is compared.
    if (n.rfind("x-", 0) == 0) ours.push_back(n);
  }
  EXPECT_EQ(ours, (std::vector<std::string>{"x-b", "x-a", "x-empty"}));
}

TEST_F(Http, MethodsOtherThanGetAndPost) {
  // One rule without a path serves all four requests; the log then shows them in the order they
  // were sent.
  fake.script(json::array({{{"echo", true}}}));
  for (auto [method, name] :
       {std::pair{Method::put, "PUT"}, std::pair{Method::patch, "PATCH"},
        std::pair{Method::delete_, "DELETE"}, std::pair{Method::head, "HEAD"}}) {
    Request r = get("/m");
    r.method = method;
    if (method != Method::head) r.body = "b";
    auto reply = exchange(r);
    ASSERT_TRUE(reply.has_value()) << name << ": " << reply.error().message;
    EXPECT_EQ(reply->status, 200);
  }
  auto log = fake.log();
  ASSERT_EQ(log.size(), 4U);
  EXPECT_EQ(log[0]["method"], "PUT");
  EXPECT_EQ(log[0]["body"], "b");
  EXPECT_EQ(log[1]["method"], "PATCH");
  EXPECT_EQ(log[2]["method"], "DELETE");
  EXPECT_EQ(log[3]["method"], "HEAD");
}

TEST_F(Http, EveryStatusIsAReplyAndRedirectsAreNotFollowed) {
  for (int status : {200, 204, 301, 302, 400, 401, 404, 408, 429, 500, 503, 529}) {
    // Clearing the log for each status is what makes the count of 1 below meaningful: a followed
    // redirect, or a retry after 429 or 503, would show up as a second request.
    fake.reset();
    json reply = {{"status", status}, {"body", "s" + std::to_string(status)}};
    if (status == 301 || status == 302) {
      reply["headers"] = {{"Location", "/elsewhere"}};
    }
    fake.script(json::array({reply}));
    auto got = exchange(get("/s"));
    ASSERT_TRUE(got.has_value()) << status << ": " << got.error().message;
    EXPECT_EQ(got->status, status);
    // HTTP allows no body on a 204, so the scripted text can't be expected back.
    if (status != 204) {
      EXPECT_EQ(got->body, "s" + std::to_string(status));
    }
    EXPECT_EQ(fake.log().size(), 1U) << status;
  }
}

TEST_F(Http, AllowedRedirectsAreFollowed) {
  // A second server listens on another port, which makes it another origin although the host is
  // the same.
  FakeHttp other;
  ASSERT_TRUE(other.ok()) << other.error();
  fake.script(json::array({
      {{"path", "/a"}, {"status", 302}, {"headers", {{"Location", "/b"}}}},
      {{"path", "/b"}, {"status", 307}, {"headers", {{"Location", other.base() + "/c"}}}},
      {{"path", "/loop"}, {"status", 302}, {"headers", {{"Location", "/loop"}}}},
  }));
  other.script(json::array({{{"path", "/c"}, {"body", "landed"}}}));

  Request r = get("/a");
  r.method = Method::post;
  r.body = "payload";
  // Two hops are needed, /a to /b and then /b to /c on the other server, so an allowance of 3
  // leaves one to spare.
  r.max_redirects = 3;
  // Two of the headers below contain this value, one of them behind "Bearer ". Both must be gone
  // after the change of origin, while x-plain, which doesn't contain it, must arrive.
  r.secrets = {"sk-very-secret"};
  r.headers = {{"authorization", "Bearer sk-very-secret"},
               {"x-api-key", "sk-very-secret"},
               {"x-plain", "kept"}};
  auto reply = exchange(r);
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  EXPECT_EQ(reply->body, "landed");
  // The reply carries the address that finally answered, not the one first asked for.
  EXPECT_EQ(reply->url, other.base() + "/c");

  auto log = fake.log();
  ASSERT_EQ(log.size(), 2U);
  EXPECT_EQ(log[0]["method"], "POST");
  EXPECT_EQ(log[1]["method"], "GET");  // 302 after a POST continues as GET
  // The body goes away together with the POST. The 307 that follows keeps the method, which is GET
  // by then.
  EXPECT_EQ(log[1]["body"], "");
  EXPECT_EQ(header_of(log[1], "x-api-key"), "sk-very-secret");  // same origin keeps them
  auto far = other.log();
  ASSERT_EQ(far.size(), 1U);
  EXPECT_FALSE(has_header(far[0], "authorization"));  // another origin gets no key
  EXPECT_FALSE(has_header(far[0], "x-api-key"));
  EXPECT_EQ(header_of(far[0], "x-plain"), "kept");

  // Past the allowance the redirect itself is the reply.
  fake.reset();
  fake.script(
      json::array({{{"path", "/loop"}, {"status", 302}, {"headers", {{"Location", "/loop"}}}}}));
  Request loop = get("/loop");
  // The first request plus two followed redirects make the 3 log entries expected below; the third
  // 302 is handed back as an ordinary reply.
  loop.max_redirects = 2;
  auto last = exchange(loop);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->status, 302);
  EXPECT_EQ(fake.log().size(), 3U);
}

TEST_F(Http, TimeLimitCoversTheWholeExchange) {
  fake.script(json::array({{{"delay_ms", 8000}, {"body", "late"}}}));
  Request r = get("/slow");
  // The server holds its answer for 8 s. The bound of 6 s below leaves room for a slow machine but
  // still fails a client that waits for the reply.
  r.timeout = 700ms;
  const auto start = std::chrono::steady_clock::now();
  auto reply = exchange(r);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().kind, ErrorKind::timeout);
  EXPECT_FALSE(reply.error().message.empty());
  EXPECT_LT(took, 6s);
}

TEST_F(Http, BodiesPastTheCapFailWhileReading) {
  struct Case {
    const char* name;
    json reply;
  };
  // A chunked reply gives no total in advance, so the cap has to hold against a running count as
  // well as against an announced length. Both bodies are 300000 bytes against a cap of 200000.
  const Case cases[] = {
      {"announced length", {{"fill", 300000}}},
      {"chunked", {{"fill", 300000}, {"chunked", true}}},
  };
  for (const auto& c : cases) {
    fake.script(json::array({c.reply}));
    Request r = get("/big");
    r.max_body = 200000;
    auto reply = exchange(r);
    ASSERT_FALSE(reply.has_value()) << c.name;
    EXPECT_EQ(reply.error().kind, ErrorKind::too_large) << c.name << ": " << reply.error().message;
  }
  // Exactly at the cap is read.
  fake.script(json::array({{{"fill", 200000}, {"chunked", true}}}));
  Request r = get("/big");
  r.max_body = 200000;
  auto reply = exchange(r);
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  EXPECT_EQ(reply->body.size(), 200000U);
}

TEST_F(Http, ACutOffReplyIsAFailure) {
  // The connection ends after 100 of 5000 bytes. The part that did arrive must not be passed off
  // as a complete reply.
  fake.script(json::array({{{"fill", 5000}, {"cut_after", 100}}}));
  auto reply = exchange(get("/cut"));
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().kind, ErrorKind::cut_off) << reply.error().message;
}

TEST_F(Http, SecretsStayOffPlainHttpToOtherHostsAndOutOfErrors) {
  Request r;
  r.url = "http://192.0.2.1:9/v1";  // never contacted: refused before connecting
  r.proxy = "";
  r.secrets = {"sk-abcdef"};
  r.headers = {{"x-api-key", "sk-abcdef"}};
  auto refused = exchange(r);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, ErrorKind::insecure);
  EXPECT_NE(refused.error().message.find("192.0.2.1"), std::string::npos);

  // Without a key the same address is tried (and here fails some other way, quickly).
  Request plain = r;
  // Only the secret and its header are taken away; the address stays the same. An error of another
  // kind therefore shows that the secret caused the refusal above. The short limit matters because
  // this address may never answer.
  plain.secrets.clear();
  plain.headers.clear();
  plain.timeout = 300ms;
  auto tried = exchange(plain);
  ASSERT_FALSE(tried.has_value());
  EXPECT_NE(tried.error().kind, ErrorKind::insecure);

  // This computer may be reached over plain http with a key; error texts hide the secrets.
  Request local;
  local.url = "http://127.0.0.1:1/";
  local.proxy = "";
  // The secret is deliberately the host's own address, text that a connection error is likely to
  // contain. The message must show *** in its place, which proves that scrubbing really ran.
  local.secrets = {"127.0.0.1"};
  local.headers = {{"authorization", "Bearer 127.0.0.1"}};
  auto failed = exchange(local);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind, ErrorKind::connect);
  EXPECT_EQ(failed.error().message.find("127.0.0.1"), std::string::npos) << failed.error().message;
  EXPECT_NE(failed.error().message.find("***"), std::string::npos) << failed.error().message;
}

TEST_F(Http, HeadersThatWouldSplitTheRequestAreRefused) {
  // Covers CRLF, a bare LF, a colon in the name, an empty name and a NUL byte. The last value is
  // built with an explicit length of 3, since a plain literal would end at the NUL and become the
  // valid value "a".
  for (const Header& h :
       {Header{"x-key", "a\r\nx-injected: 1"}, Header{"x-key", "a\nb"}, Header{"x:bad", "v"},
        Header{"", "v"}, Header{"x-key", std::string("a\0b", 3)}}) {
    Request r = get("/h");
    r.headers = {h};
    auto reply = exchange(r);
    ASSERT_FALSE(reply.has_value()) << h.name;
    EXPECT_EQ(reply.error().kind, ErrorKind::bad_request);
  }
  // The refusals must come before anything is sent, so the server has seen no request at all.
  EXPECT_EQ(fake.log().size(), 0U);
  Request r = get("/h");
  // Schemes other than http and https are refused too; otherwise a URL could read local files.
  r.url = "file:///etc/passwd";
  EXPECT_EQ(exchange(r).error().kind, ErrorKind::bad_request);
}

TEST_F(Http, CertificatesAreVerified) {
  // The process id keeps test runs going on at the same time from overwriting each other's key and
  // certificate.
  const auto dir =
      std::filesystem::temp_directory_path() / ("zelto-tls-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto cert = (dir / "cert.pem").string();
  const auto key = (dir / "key.pem").string();
  const std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  FakeHttp tls({"--tls", cert, key});
  ASSERT_TRUE(tls.ok()) << tls.error();
  tls.script(json::array({{{"body", "should not be read"}}}));
  Request r;
  r.url = tls.base() + "/x";
  r.proxy = "";
  auto reply = exchange(r);
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().kind, ErrorKind::tls) << reply.error().message;
  std::filesystem::remove_all(dir);
}

TEST_F(Http, ProxyIsUsedUnlessTheHostIsExempt) {
  fake.script(json::array({{{"body", "via proxy"}}}));
  Request r;
  // The .invalid domain is reserved and never resolves, so a reply can only have come through the
  // proxy, which is the fixture's server here.
  r.url = "http://service.invalid/path";
  r.proxy = fake.base();
  auto reply = exchange(r);
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  EXPECT_EQ(reply->body, "via proxy");
  ASSERT_EQ(fake.log().size(), 1U);

  // "*" exempts every host. The client now has to look up the name itself and fails, and the
  // proxy's log stays at one entry.
  r.no_proxy = "*";
  r.timeout = 5s;
  auto direct = exchange(r);
  ASSERT_FALSE(direct.has_value());
  EXPECT_EQ(direct.error().kind, ErrorKind::resolve) << direct.error().message;
  EXPECT_EQ(fake.log().size(), 1U);

  // This computer is reached directly even when a proxy is set.
  FakeHttp local;
  ASSERT_TRUE(local.ok()) << local.error();
  local.script(json::array({{{"body", "direct"}}}));
  Request here;
  here.url = local.base() + "/x";
  here.proxy = fake.base();
  auto reached = exchange(here);
  ASSERT_TRUE(reached.has_value()) << reached.error().message;
  EXPECT_EQ(reached->body, "direct");
  EXPECT_EQ(fake.log().size(), 1U);
}

TEST_F(Http, ProgressSeesTheBodyAndCanStopIt) {
  fake.script(json::array({{{"fill", 3000000}, {"chunked", true}}}));
  std::uint64_t seen = 0;
  Request r = get("/p");
  // Returning false ends the transfer. The body is 3000000 bytes, so the callback gives up long
  // before the end, at the first report of 100000 or more.
  r.progress = [&seen](std::uint64_t now, std::uint64_t) {
    seen = now;
    return now < 100000;
  };
  auto reply = exchange(r);
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().kind, ErrorKind::stopped);
  EXPECT_GE(seen, 100000U);
}

TEST_F(Http, CallsRunSideBySide) {
  fake.script(json::array({{{"delay_ms", 300}, {"body", "ok"}}}));
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 8; ++i) {
    // The threads only count successes, and the assertions run on the main thread after the join.
    // The join also has to come before the captured locals go out of scope.
    threads.emplace_back([&] {
      auto reply = exchange(get("/par"));
      if (reply && reply->body == "ok") ++good;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 8);
  EXPECT_EQ(fake.log().size(), 8U);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8 * 300ms + 5s);
}

TEST(HttpText, LoopbackAndScrub) {
  struct Case {
    const char* url;
    bool loopback;
  };
  const Case cases[] = {
      {"http://localhost:11434", true},   {"http://LOCALHOST/x", true},
      {"http://127.0.0.1:3030", true},    {"http://127.9.8.7/", true},
      {"http://[::1]:8080/", true},       {"https://api.example.com", false},
      {"http://10.0.0.2:11434", false},   {"http://localhost.example.com", false},
      {"http://127.0.0.1.nip.io", false}, {"not a url", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_loopback(c.url), c.loopback) << c.url;
  // The empty secret must be skipped, since an empty string matches at every position. Each
  // occurrence is replaced on its own, so sk-1sk-1 turns into six stars.
  EXPECT_EQ(scrub("key sk-1 and sk-1sk-1", {"sk-1", ""}), "key *** and ******");
}

TEST_F(Http, ASessionKeepsItsConnectionAndAsksOncePerConnection) {
  fake.script(json::array({{{"path", "/x"}, {"body", "ok"}}}));
  int asked = 0;
  // The callback runs when a connection is opened, not for each call. Three exchanges with one
  // question show that the connection was reused.
  Session kept([&asked] {
    ++asked;
    return true;
  });
  for (int i = 0; i < 3; ++i) {
    auto reply = kept.exchange(get("/x"));
    ASSERT_TRUE(reply.has_value()) << reply.error().message;
    EXPECT_EQ(reply->body, "ok");
  }
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(fake.log().size(), 3U);

  // A connection the check refuses carries nothing, and the next call tries a new one.
  Session refusing([] { return false; });
  fake.reset();
  auto refused = refusing.exchange(get("/x"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, ErrorKind::connect);
  EXPECT_FALSE(refusing.exchange(get("/x")).has_value());
  EXPECT_TRUE(fake.log().empty());
}

TEST_F(Http, ASinkTakesTheBodyWithinTheCap) {
  const std::string body(200000, 'b');
  fake.script(json::array({{{"path", "/big"}, {"body", body}}}));
  std::string got;
  int pieces = 0;
  Request r = get("/big");
  r.sink = [&](std::string_view piece) {
    got += piece;
    ++pieces;
    return true;
  };
  auto reply = exchange(r);
  ASSERT_TRUE(reply.has_value()) << reply.error().message;
  // With a sink the pieces go to the callback and are not collected a second time in the reply.
  // More than one piece shows that the body is streamed and not delivered whole at the end.
  EXPECT_TRUE(reply->body.empty());
  EXPECT_EQ(got, body);
  EXPECT_GT(pieces, 1);

  // The cap holds for a sink as well. The sink still appends to got, which is cleared so that the
  // check below measures this call alone: at most 1000 bytes may be handed over before the
  // failure.
  r.max_body = 1000;
  got.clear();
  reply = exchange(r);
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().kind, ErrorKind::too_large);
  EXPECT_LE(got.size(), 1000U);

  // The default cap is restored so that the sink's false is the only thing that can end this call.
  r.max_body = kDefaultMaxBody;
  r.sink = [](std::string_view) { return false; };
  reply = exchange(r);
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().kind, ErrorKind::stopped);
}

}  // namespace
}  // namespace zelto_platform::http
