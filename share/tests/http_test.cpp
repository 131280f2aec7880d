/*
 * Runs the exchange's HTTP client against a scripted fake server and checks both the requests it
 * sends and how it reads the replies. A test scripts the reply first, makes the call, then looks
 * at the server's log, which shows path, query, headers and body as they arrived. describe() turns
 * each kind of error into one line, so expected failures can stand in a table as text. Where one
 * server serves several cases, it is reset and scripted again before each of them.
 */
#include "zelto_share/http.hpp"

#include <zelto_testsupport/fake_http.hpp>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace zelto_share;
using api::Http;
using nlohmann::json;
using zelto_testsupport::FakeHttp;
using zelto_testsupport::header_of;

// One overload per kind of error: a kind added to ShareError without one here stops the build.
// Network and BadResponse give a bare word, so the tests do not depend on the wording of their
// texts.
std::string describe(const ShareError& e) {
  struct V {
    std::string operator()(const error::Invalid& x) const {
      return "invalid " + x.field + ":" + x.code;
    }
    std::string operator()(const error::Network&) const { return "network"; }
    std::string operator()(const error::Rejected& x) const {
      return "rejected " + std::to_string(x.status) + " " + x.code + ": " + x.message;
    }
    std::string operator()(const error::NotFound&) const { return "not-found"; }
    std::string operator()(const error::RateLimited& x) const {
      // The "-" keeps a missing waiting time apart from a time of 0 seconds.
      return "rate-limited " + (x.retry_after ? std::to_string(*x.retry_after) : "-");
    }
    std::string operator()(const error::BadResponse&) const { return "bad-response"; }
  };
  return std::visit(V{}, e);
}

// Holds the cases that matter for the body: a note with quotes to escape, a file with a digest and
// one without, and no category.
api::NewPost offer() {
  api::NewPost p;
  p.kind = api::Kind::Offer;
  p.nickname = "Kim_01";
  p.lang = "ko";
  p.title = "Maps";
  p.note = "n \"q\"";
  p.tags = {"a"};
  collect::FolderMeta f;
  f.name = "Maps";
  f.files = {{"a.txt", 3, "blake3:" + std::string(64, 'a')}, {"b", 0, std::nullopt}};
  f.file_count = 2;
  f.total_bytes = 3;
  p.folder = f;
  p.contacts = {{contact::Method::Email, "kim@example.com"}};
  p.client = {std::string(api::kAppVersion), std::string(api::kOs)};
  return p;
}

TEST(ShareHttp, BaseLosesBlanksAndTrailingSlashes) {
  FakeHttp fake;
  ASSERT_TRUE(fake.ok()) << fake.error();
  fake.script(json::array({{{"body", json{{"items", json::array()}, {"next", nullptr}}}}}));
  // The blanks go first and then the slashes, leaving "/api" before the "/v1/shares" that the
  // client adds.
  Http http("  " + fake.base() + "/api//  ");
  ASSERT_TRUE(http.list({}).has_value());
  const auto log = fake.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["path"], "/api/v1/shares");
  // The page is sent even when the query is empty.
  EXPECT_EQ(log[0]["query"], "page=0");
  // The same version number appears in the body that the create test expects, so raising it means
  // changing both.
  EXPECT_EQ(header_of(log[0], "user-agent"), "Zelto/1.1.0");
  EXPECT_EQ(header_of(log[0], "accept"), "application/json");
}

TEST(ShareHttp, ListQueries) {
  FakeHttp fake;
  ASSERT_TRUE(fake.ok()) << fake.error();
  fake.script(json::array({{{"body", json{{"items", json::array()}, {"next", 3}}}}}));
  struct Case {
    api::Query query;
    std::string sent;
  };
  // A search text of blanks, an empty category and an empty language are left out of the query.
  // The search text is trimmed, but the category " x " keeps its blanks as %20. Reserved
  // characters are escaped, and "ü" becomes its two UTF-8 bytes, %C3%BC. The parameters keep one
  // order: q, kind, category, lang, page.
  const std::vector<Case> cases = {
      {{"   ", "", std::nullopt, std::nullopt, 0}, "page=0"},
      {{" old maps ", "cat-game", api::Kind::Want, "ko", 2},
       "q=old%20maps&kind=want&category=cat-game&lang=ko&page=2"},
      {{"a&b=c/ü", " x ", api::Kind::Offer, "", 1},
       "q=a%26b%3Dc%2F%C3%BC&kind=offer&category=%20x%20&page=1"},
  };
  Http http(fake.base());
  for (const auto& c : cases) {
    // The log must hold just this case's request, or the size check below fails from the second
    // case on.
    fake.reset();
    fake.script(json::array({{{"body", json{{"items", json::array()}, {"next", 3}}}}}));
    auto page = http.list(c.query);
    ASSERT_TRUE(page.has_value()) << describe(page.error());
    // The value is the 3 from the reply; it is not worked out from the page that was asked for.
    EXPECT_EQ(page->next, 3u);
    const auto log = fake.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["query"], c.sent);
  }
}

TEST(ShareHttp, CreateSendsTheCompactNormalizedPost) {
  FakeHttp fake;
  ASSERT_TRUE(fake.ok()) << fake.error();
  fake.script(json::array(
      {{{"method", "POST"},
        {"body",
         json{{"id", "p1"}, {"delete_token", std::string(32, 'f')}, {"url", "https://x/s/p1"}}}}}));
  auto created = Http(fake.base()).create(offer());
  ASSERT_TRUE(created.has_value()) << describe(created.error());
  EXPECT_EQ(created->id, "p1");
  const auto log = fake.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["path"], "/v1/shares");
  EXPECT_EQ(header_of(log[0], "content-type"), "application/json");
  // Comparing the whole text also fixes the order of keys and the lack of spaces. An unset
  // category is written as null, while a file without a digest has no hash key at all.
  EXPECT_EQ(log[0]["body"],
            R"({"kind":"offer","nickname":"Kim_01","lang":"ko","title":"Maps","note":"n \"q\"",)"
            R"("tags":["a"],"category":null,"folder":{"name":"Maps","files":[{"path":"a.txt",)"
            R"("bytes":3,"hash":"blake3:)" +
                std::string(64, 'a') +
                R"("},{"path":"b","bytes":0}],"file_count":2,"total_bytes":3,"truncated":false,)"
                R"("skipped":0},"contacts":[{"method":"email","value":"kim@example.com"}],)"
                R"("client":{"app_version":"1.1.0","os":"linux"}})");
}

TEST(ShareHttp, DeleteAndReportRequests) {
  FakeHttp fake;
  ASSERT_TRUE(fake.ok()) << fake.error();
  fake.script(json::array({{{"status", 204}, {"body", ""}}}));
  Http http(fake.base());
  const std::string token(32, 'a');
  ASSERT_TRUE(http.remove("d-1", token).has_value());
  ASSERT_TRUE(http.report("d-1", "  spam  ").has_value());
  const auto log = fake.log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0]["method"], "DELETE");
  EXPECT_EQ(log[0]["path"], "/v1/shares/d-1");
  // The token travels in a header, so it does not show up in the path.
  EXPECT_EQ(header_of(log[0], "x-delete-token"), token);
  EXPECT_EQ(log[1]["method"], "POST");
  EXPECT_EQ(log[1]["path"], "/v1/shares/d-1/report");
  // The reason is trimmed before it is sent.
  EXPECT_EQ(log[1]["body"], R"({"reason":"spam"})");
}

TEST(ShareHttp, BadArgumentsSendNothing) {
  FakeHttp fake;
  ASSERT_TRUE(fake.ok()) << fake.error();
  Http http(fake.base());
  // An id becomes part of the path, so its form is checked first: 65 characters are too many, and
  // a "/" would point to a different path.
  EXPECT_EQ(describe(http.get(std::string(65, 'a')).error()), "invalid id:format");
  EXPECT_EQ(describe(http.get("a/b").error()), "invalid id:format");
  EXPECT_EQ(describe(http.report("d-1", "  ").error()), "invalid reason:empty");
  // The refusals must come before any request, which the empty log proves.
  EXPECT_TRUE(fake.log().empty());
}

TEST(ShareHttp, Replies) {
  FakeHttp fake;
  ASSERT_TRUE(fake.ok()) << fake.error();
  // Longer than the 200 characters of a plain body that the error message keeps.
  const std::string text(250, 'x');
  struct Case {
    json reply;
    std::string result;
  };
  // Retry-After counts when it is a number of seconds, blanks and a plus sign allowed; a date
  // gives no waiting time. A 422 becomes Invalid when it names a field, otherwise it is Rejected.
  // A reply without an error code gets one made from its status, such as http_500, and one without
  // a message shows the body. A 200 still fails when a field has the wrong type or text follows
  // the JSON, and a body cut after 3 bytes is a network error.
  const std::vector<Case> cases = {
      {{{"status", 404}, {"body", "gone"}}, "not-found"},
      {{{"status", 429}, {"headers", {{"retry-after", "120"}}}, {"body", ""}}, "rate-limited 120"},
      {{{"status", 429}, {"headers", {{"retry-after", " +7 "}}}, {"body", ""}}, "rate-limited 7"},
      {{{"status", 429},
        {"headers", {{"retry-after", "Wed, 21 Oct 2026 07:28:00 GMT"}}},
        {"body", ""}},
       "rate-limited -"},
      {{{"status", 429}, {"body", ""}}, "rate-limited -"},
      {{{"status", 422}, {"body", json{{"error", {{"field", "title"}, {"code", "too_long"}}}}}},
       "invalid title:too_long"},
      {{{"status", 422}, {"body", json{{"error", {{"code", "x"}, {"message", "m"}}}}}},
       "rejected 422 x: m"},
      {{{"status", 500}, {"body", text}}, "rejected 500 http_500: " + std::string(200, 'x')},
      {{{"status", 500}, {"body", "oops"}}, "rejected 500 http_500: oops"},
      {{{"status", 503}, {"body", R"({"error":{"code":"down"}})"}},
       R"(rejected 503 down: {"error":{"code":"down"}})"},
      {{{"status", 200}, {"body", json{{"id", 5}}}}, "bad-response"},
      {{{"status", 200}, {"body", "{} x"}}, "bad-response"},
      // A redirect is answered as it is: its address is never visited.
      {{{"status", 302}, {"headers", {{"location", "/elsewhere"}}}, {"body", ""}},
       "rejected 302 http_302: "},
      {{{"cut_after", 3}, {"body", std::string(100, 'y')}}, "network"},
  };
  Http http(fake.base());
  for (const auto& c : cases) {
    fake.reset();
    fake.script(json::array({c.reply}));
    auto post = http.get("d-1");
    ASSERT_FALSE(post.has_value()) << c.reply.dump();
    EXPECT_EQ(describe(post.error()), c.result) << c.reply.dump();
  }
}

TEST(ShareHttp, BodiesOverTenMiBAreNotRead) {
  FakeHttp fake;
  ASSERT_TRUE(fake.ok()) << fake.error();
  // One MiB over the limit. The expected result is a network error and not a bad response, as the
  // body never gets as far as being parsed.
  fake.script(json::array({{{"fill", 11 * 1024 * 1024}}}));
  auto r = Http(fake.base()).list({});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(describe(r.error()), "network");
}

TEST(ShareHttp, ARedirectIsNotFollowed) {
  FakeHttp fake;
  FakeHttp other;
  ASSERT_TRUE(fake.ok() && other.ok());
  // A 307 tells a client to repeat the same method at the new address, so following it would hand
  // the delete token to the other server.
  fake.script(json::array({{{"status", 307},
                            {"headers", {{"location", other.base() + "/v1/shares/d-1"}}},
                            {"body", ""}}}));
  auto r = Http(fake.base()).remove("d-1", std::string(32, 'b'));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(describe(r.error()), "rejected 307 http_307: ");
  // The error alone would not show whether the second server was contacted; its log does.
  EXPECT_TRUE(other.log().empty());
}

TEST(ShareHttp, PlainHttpOnlyToThisComputer) {
  // A listener that would record any request reaching it is not needed: the refusal comes
  // before any name lookup, so even an unroutable address answers at once.
  for (const std::string base : {"http://192.0.2.1/api", "http://example.org"}) {
    auto r = Http(base).list({});
    ASSERT_FALSE(r.has_value());
    ASSERT_TRUE(std::holds_alternative<error::Network>(r.error()));
    // A failed connection would be a Network error as well, so the text is what shows that the
    // scheme was refused.
    EXPECT_NE(std::get<error::Network>(r.error()).text.find("plain http"), std::string::npos);
  }
}

TEST(ShareHttp, TheWholeCallEndsAfterTwentySeconds) {
  FakeHttp fake;
  ASSERT_TRUE(fake.ok()) << fake.error();
  // The delay is twice the limit of 20 seconds, so the reply cannot arrive in time.
  fake.script(json::array({{{"delay_ms", 40000}, {"body", "{}"}}}));
  const auto start = std::chrono::steady_clock::now();
  auto r = Http(fake.base()).list({});
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(describe(r.error()), "network");
  // The lower bound rules out a call that failed at once for another reason. The upper one leaves
  // slack for a slow machine and stays below the 40 seconds of the delay. The test therefore takes
  // about 20 seconds.
  EXPECT_GE(took, std::chrono::seconds(19));
  EXPECT_LT(took, std::chrono::seconds(30));
}

TEST(ShareHttp, SuccessWithoutBody) {
  FakeHttp fake;
  ASSERT_TRUE(fake.ok()) << fake.error();
  // A report needs nothing from the reply, so an empty body must not be treated as bad JSON.
  fake.script(json::array({{{"status", 204}, {"body", ""}}}));
  EXPECT_TRUE(Http(fake.base()).report("d-1", "spam").has_value());
}

}  // namespace
