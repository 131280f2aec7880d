/*
 * Checks both directions of the exchange with a Qiv judge: building the request from a config,
 * key, state and questions, and reading the answers out of a reply. Small builders make a valid
 * config and questions, so each table row changes just the part it tests. Requests either produce
 * a URL, headers and body or fail with an error whose text is compared. Answers are read leniently
 * instead: a malformed entry is left out and the good ones stay.
 */
#include "zelto_ai/qiv.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nlohmann::json;
using zelto_ai::AiError;
using zelto_ai::ProviderConfig;
using zelto_ai::ProviderKind;
using namespace zelto_ai::qiv;

// Starts from the defaults of the Qiv kind, then replaces the model and address, so the other
// fields stay as the library sets them.
ProviderConfig judge(std::string model = "qiv-latest", std::string base = "https://q.example") {
  ProviderConfig c = ProviderConfig::default_for(ProviderKind::Qiv);
  c.model = std::move(model);
  c.base_url = std::move(base);
  return c;
}

// Neither meaning is given, which leaves criteria out of the JSON. The text is a parameter so that
// the length and blank checks can reuse this.
Question yes_no(std::string id, std::string text = "Is it?") {
  return Question{std::move(id), Noul{std::move(text), std::nullopt, std::nullopt}};
}

// The keys o0, o1 and so on are distinct, so the options really number n. Repeated keys would
// merge in the request body.
Question choice(std::string id, std::size_t n) {
  Choice c{"Pick one", {}};
  for (std::size_t i = 0; i < n; ++i) c.options.emplace_back("o" + std::to_string(i), "label");
  return Question{std::move(id), c};
}

// Turns success into "ok", so passing and failing rows fit in one table of strings.
std::string detail_of(const std::expected<zelto_ai::wire::Request, AiError>& r) {
  return r ? std::string("ok") : r.error().display();
}

TEST(QivRequest, AddressHeadersAndBody) {
  const json state = {{"purpose", "connection test"}};
  // Two kinds of duplicate are covered: the second question "c" replaces the first, and the later
  // label of option "z" wins. Questions are given as b, a, c but come out sorted by id.
  std::vector<Question> qs = {
      Question{"b", Choice{"Which?", {{"z", "last"}, {"a", "first"}, {"z", "later z"}}}},
      Question{"a", Noul{"Holds?", std::nullopt, std::string("no")}},
      yes_no("c", "replaced"),
      Question{"c", Noul{"Kept", std::string("yes"), std::string("no")}},
  };
  // Both trailing slashes must go before the path is joined on, while the leading space in the
  // model name is sent unchanged.
  auto r = request(judge(" qiv-latest", "https://q.example//"), std::string("qk"), state, qs);
  ASSERT_TRUE(r.has_value()) << r.error().display();
  EXPECT_EQ(r->url, "https://q.example/v1/quarnelix");
  EXPECT_EQ(r->headers, (std::vector<zelto_ai::wire::Header>{{"content-type", "application/json"},
                                                             {"accept", "application/json"},
                                                             {"authorization", "Bearer qk"}}));
  // The comparison is on the dumped text, so it also fixes the key order. Question "a" has just
  // one meaning, and the absent one is written as null instead of being left out.
  EXPECT_EQ(
      zelto_ai::wire::dump(r->body),
      R"({"model":" qiv-latest","questions":{)"
      R"("a":{"criteria":{"false":"no","true":null},"instructions":"Holds?","type":"noul"},)"
      R"("b":{"criteria":{"a":"first","z":"later z"},"instructions":"Which?","type":"choice"},)"
      R"("c":{"criteria":{"false":"no","true":"yes"},"instructions":"Kept","type":"noul"}},)"
      R"("state":{"purpose":"connection test"}})");
  // No criteria member without either meaning.
  EXPECT_FALSE(yes_no("p").to_json().contains("criteria"));
  // An address without a trailing slash is used as it is.
  EXPECT_EQ(request(judge(), std::string("k"), state, {yes_no("p")})->url,
            "https://q.example/v1/quarnelix");
}

// Rows that break several rules at once show which check comes first: key and model, then the
// number of questions, then the state. An empty key with no questions and a 900-byte string
// therefore reports the missing connection.
TEST(QivRequest, LimitsInOrder) {
  const json small = {{"k", "v"}};
  const std::string s400(400, 'x');
  // Its dump is 4008 bytes, the key plus 8 for punctuation and value, so it fits in 4096 although
  // the key is far over the 400 bytes allowed for a string value.
  json big_key = json::object();
  big_key[std::string(4000, 'k')] = "v";  // keys count only towards the whole size
  json at_4096 = json::object();
  // Each string is exactly at the 400-byte limit, so none fails by itself; eleven of them give
  // 4490 bytes of JSON and break the total.
  for (int i = 0; i < 11; ++i) at_4096["k" + std::to_string(i)] = s400;
  struct Case {
    const char* name;
    ProviderConfig config;
    std::optional<std::string> key;
    json state;
    std::vector<Question> qs;
    std::string result;
  };
  const std::string too = "AI 에 보낼 내용이 규격을 넘습니다: ";
  const std::vector<Case> cases = {
      {"no key", judge(), std::nullopt, small, {yes_no("p")}, "AI가 연결되지 않았습니다"},
      {"empty key before size",
       judge(),
       std::string(""),
       json{{"s", std::string(900, 'x')}},
       {},
       "AI가 연결되지 않았습니다"},
      {"key with a line break",
       judge(),
       std::string("k\nx"),
       small,
       {yes_no("p")},
       "AI가 연결되지 않았습니다"},
      {"blank model",
       judge("  "),
       std::string("k"),
       small,
       {yes_no("p")},
       "AI가 연결되지 않았습니다"},
      {"no questions before state size",
       judge(),
       std::string("k"),
       json{{"s", std::string(900, 'x')}},
       {},
       too + "no questions"},
      {"string of 400 bytes", judge(), std::string("k"), json{{"a", {s400}}}, {yes_no("p")}, "ok"},
      {"string of 401 bytes",
       judge(),
       std::string("k"),
       json{{"a", {{{"b", s400 + "y"}}}}},
       {yes_no("p")},
       too + "state string 401 > 400 bytes"},
      {"long key counts only in the total",
       judge(),
       std::string("k"),
       big_key,
       {yes_no("p")},
       "ok"},
      {"state too big",
       judge(),
       std::string("k"),
       at_4096,
       {yes_no("p")},
       too + "state " + std::to_string(zelto_ai::wire::dump(at_4096).size()) + " > 4096 bytes"},
      {"blank question",
       judge(),
       std::string("k"),
       small,
       {yes_no("p", " \n")},
       too + "question p: instructions"},
      {"2000 Korean characters",
       judge(),
       std::string("k"),
       small,
       {yes_no("p",
               [] {
                 // This character takes three bytes in UTF-8, so the text is 6000 bytes and still
                 // passes: question length is counted in characters, while state limits are in
                 // bytes.
                 std::string t;
                 for (int i = 0; i < 2000; ++i) t += "가";
                 return t;
               }())},
       "ok"},
      {"2001 characters",
       judge(),
       std::string("k"),
       small,
       {yes_no("p", std::string(2001, 'a'))},
       too + "question p: instructions"},
      {"255 options", judge(), std::string("k"), small, {choice("c", 255)}, "ok"},
      {"256 options",
       judge(),
       std::string("k"),
       small,
       {choice("c", 256)},
       too + "question c: options"},
      {"no options",
       judge(),
       std::string("k"),
       small,
       {choice("c", 0)},
       too + "question c: options"},
      {"blank option key",
       judge(),
       std::string("k"),
       small,
       {Question{"c", Choice{"Pick", {{"a", "x"}, {"  ", "y"}}}}},
       too + "question c: options"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail_of(request(c.config, c.key, c.state, c.qs)), c.result) << c.name;
  }
  // Exactly 4096 bytes of compact state pass, 4097 fail.
  json edge = json::array();
  while (zelto_ai::wire::dump(edge).size() < 3800) edge.push_back(std::string(100, 'x'));
  // The loop stops at 3812 bytes: 104 for the array with one string, then 103 for each of 36 more.
  // The filler is thus 4096 - 3812 - 3 = 281 bytes, under the 400-byte string limit, so just the
  // total is tested.
  const std::size_t base = zelto_ai::wire::dump(edge).size();
  edge.push_back(std::string(4096 - base - 3, 'x'));  // ,"…" adds its length and 3
  ASSERT_EQ(zelto_ai::wire::dump(edge).size(), 4096U);
  EXPECT_EQ(detail_of(request(judge(), std::string("k"), edge, {yes_no("p")})), "ok");
  // One more byte makes the filler 282 long, still a legal string, so the failure can come from
  // the total alone.
  edge.back() = edge.back().get<std::string>() + "x";
  EXPECT_EQ(detail_of(request(judge(), std::string("k"), edge, {yes_no("p")})),
            too + "state 4097 > 4096 bytes");
}

// A bad confidence and a bad noul are treated differently. With confidence 1.5 or none, q1 and q3
// keep their choice and get 0; with noul 1.5 or a string, q4 and q6 are dropped, since no usable
// value remains. Both ends of the range, 0 and 1, are accepted, also when written as integers.
TEST(QivAnswers, ReadsWellFormedAnswersOnly) {
  const auto got = answers(json::parse(R"({"answers":{
      "q1":{"type":"choice","choice":"tidy-loose","confidence":1.5},
      "q2":{"type":"choice","choice":"x","confidence":0.25},
      "q3":{"type":"choice","choice":"y"},
      "q4":{"type":"noul","noul":1.5},
      "q5":{"type":"noul","noul":1},
      "q6":{"type":"noul","noul":"0.5"},
      "q7":{"type":"other"},
      "q8":"text",
      "q9":{"type":"choice","choice":3},
      "q10":{"type":"noul","noul":0}}})"));
  ASSERT_EQ(got.size(), 5U);
  EXPECT_EQ(got.at("q1"), (Answer{Answer::Kind::choice, "tidy-loose", 0.0F, 0.0F}));
  EXPECT_EQ(got.at("q2"), (Answer{Answer::Kind::choice, "x", 0.25F, 0.0F}));
  EXPECT_EQ(got.at("q3"), (Answer{Answer::Kind::choice, "y", 0.0F, 0.0F}));
  EXPECT_EQ(got.at("q5"), (Answer{Answer::Kind::noul, "", 0.0F, 1.0F}));
  EXPECT_EQ(got.at("q10"), (Answer{Answer::Kind::noul, "", 0.0F, 0.0F}));
  // A reply of the wrong overall shape, even null or an array, gives an empty map instead of an
  // exception.
  for (const char* shape : {R"({"answers":[]})", R"([1])", R"({"other":{}})", "null"}) {
    EXPECT_TRUE(answers(json::parse(shape)).empty()) << shape;
  }
}

}  // namespace
