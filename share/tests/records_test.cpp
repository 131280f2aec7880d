/*
 * Pins the JSON text of the share records in both directions, down to the wording and column of
 * each decoding error. Most checks feed a text through decode and compare either the compact
 * re-encoding or the error message, so one table holds accepted and refused inputs side by side.
 * Records built in code are encoded directly, which fixes member order, defaults and the members
 * left out. A last test covers how a folder description is cut down to a summary.
 */
#include "zelto_share/api.hpp"
#include "zelto_share/collect.hpp"
#include "zelto_share/mine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelto_base::record::compact;
using zelto_base::record::Json;
using zelto_share::collect::FolderMeta;
using namespace zelto_share::api;

// Folds both outcomes into one string: the error text when decoding fails, otherwise the decoded
// value written as compact JSON. Defaults filled in and members skipped while reading therefore
// show up in the result.
template <class T>
std::string reencode(const std::string& text) {
  auto r = zelto_base::record::decode<T>(text);
  if (!r) return r.error();
  return compact(Json(*r));
}

struct Case {
  std::string in;
  std::string out;
};

// Already in the written form, so it must come back byte for byte. The second file has no digest
// and covers the omitted "hash".
const std::string kFolder =
    R"({"name":"Scores","files":[{"path":"a/b.pdf","bytes":3,"hash":"blake3:00"},{"path":"c.txt","bytes":0}],)"
    R"("file_count":2,"total_bytes":3,"truncated":false,"skipped":1})";

// A folder can be read from an object or from an array holding its six members in order; it is
// written as an object either way.
TEST(ShareRecords, FolderMeta) {
  // Columns count from 1 and name the last character read. The text without "skipped" is 72
  // characters long and fails at its closing brace, while the value -1 occupies columns 42 and 43
  // and is reported at 43. With seven elements the failure is at column 20, the comma after the
  // sixth.
  const std::vector<Case> cases = {
      {kFolder, kFolder},
      // A file without a digest is written without "hash", however it was read.
      {R"(["F",[{"path":"p","bytes":1,"hash":null}],1,1,false,0])",
       R"({"name":"F","files":[{"path":"p","bytes":1}],"file_count":1,"total_bytes":1,"truncated":false,"skipped":0})"},
      {R"({"name":"F","files":[],"file_count":0,"total_bytes":0,"truncated":false})",
       "missing field `skipped` at line 1 column 72"},
      {R"({"name":"F","files":[{"bytes":1}],"file_count":0,"total_bytes":0,"truncated":false,"skipped":0})",
       "missing field `path` at line 1 column 32"},
      {R"({"name":"F","files":[{"path":"p","bytes":-1}],"file_count":0,"total_bytes":0,"truncated":false,"skipped":0})",
       "invalid value: integer `-1`, expected u64 at line 1 column 43"},
      {R"(["F",[],0,0,false])",
       "invalid length 5, expected struct FolderMeta with 6 elements at line 1 column 17"},
      {R"(["F",[],0,0,false,0,1])", "trailing characters at line 1 column 20"},
      {R"(["F",[],"0",0,false,0])", "invalid type: string \"0\", expected u64 at line 1 column 11"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode<FolderMeta>(c.in), c.out) << c.in;
}

// The braces are left off so that a case can append members before closing the object. It is 65
// characters long, so with the opening brace an appended member starts at column 67.
const std::string kBare = R"("id":"p1","kind":"want","nickname":"nick","lang":"ko","title":"T")";
// Stops right after "created_at": because each case supplies its own number and the rest. The
// members absent from the input already appear here with their defaults.
const std::string kBareOut =
    R"({"id":"p1","kind":"want","nickname":"nick","lang":"ko","title":"T","note":"","tags":[],)"
    R"("category":null,"folder":null,"contacts":[],"created_at":)";

// Separates what a post may omit from what it may set to null: a null folder is accepted, but null
// tags or a null note are refused although both may be absent. Unknown members are skipped, a
// repeated one is an error, and a folder's file_count of 9 is kept even with no files listed.
TEST(ShareRecords, PostReader) {
  // A number with a fraction or exponent is refused even when its value is whole, and 1e3 is
  // reported as 1000.0. The repeated "id" fails at column 71, the end of the second key, before
  // its value is read. Unlike FolderMeta, a post has no array form, so "[]" is refused at column
  // 0.
  const std::vector<Case> cases = {
      {"{" + kBare + R"(,"created_at":-3})", kBareOut + R"(-3,"url":""})"},
      {"{" + kBare + R"(,"created_at":1,"folder":null,"extra":{"a":[1]}})",
       kBareOut + R"(1,"url":""})"},
      {"{" + kBare + R"(,"created_at":1,"folder":{"name":"F","file_count":9,"total_bytes":2}})",
       kBareOut.substr(0, kBareOut.find("\"folder\"")) +
           R"("folder":{"name":"F","file_count":9,"total_bytes":2,"files":[]},"contacts":[],"created_at":1,"url":""})"},
      {"{" + kBare + "}", "missing field `created_at` at line 1 column 67"},
      {"{" + kBare + R"(,"created_at":1.0})",
       "invalid type: floating point `1.0`, expected i64 at line 1 column 83"},
      {"{" + kBare + R"(,"created_at":1e3})",
       "invalid type: floating point `1000.0`, expected i64 at line 1 column 83"},
      {"{" + kBare + R"(,"created_at":1,"tags":null})",
       "invalid type: null, expected a sequence at line 1 column 93"},
      {"{" + kBare + R"(,"created_at":1,"note":null})",
       "invalid type: null, expected a string at line 1 column 93"},
      {"{" + kBare + R"(,"id":"p2","created_at":1})", "duplicate field `id` at line 1 column 71"},
      {R"({"id":"p1","kind":"Offer","nickname":"n","lang":"ko","title":"T","created_at":1})",
       "unknown variant `Offer`, expected `offer` or `want` at line 1 column 25"},
      {"{" + kBare + R"(,"created_at":1,"contacts":[{"method":"fax","value":"1"}]})",
       "unknown variant `fax`, expected one of `email`, `telegram`, `kakao_talk`, `line`, "
       "`we_chat`, "
       "`qq`, `whats_app`, `signal`, `discord`, `google_chat`, `messenger`, `viber`, `threema`, "
       "`matrix` at line 1 column 109"},
      {"{" + kBare + R"(,"created_at":1} x)",
       "syntax error while parsing value - invalid literal; last read: '1} x'; expected end of "
       "input at line 1 column 84"},
      {"[]", "invalid type: sequence, expected struct Post at line 1 column 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode<Post>(c.in), c.out) << c.in;
}

TEST(ShareRecords, PageAndQuery) {
  // A missing "next" and a null one both come back as null. 4294967295 is the largest u32, so the
  // next integer is refused instead of wrapping to 0.
  const std::vector<Case> pages = {
      {R"({"items":[]})", R"({"items":[],"next":null})"},
      {R"({"items":[],"next":null})", R"({"items":[],"next":null})"},
      {R"({"items":[],"next":4294967295})", R"({"items":[],"next":4294967295})"},
      {R"({"items":[],"next":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 29"},
      {R"({"next":1})", "missing field `items` at line 1 column 10"},
  };
  for (const auto& c : pages) EXPECT_EQ(reencode<Page>(c.in), c.out) << c.in;

  // Flattens a query to text|kind|page, with "-" for no search text and "any" for no kind, so "{}"
  // gives "-|any|0".
  auto query = [](const std::string& text) -> std::string {
    auto q = zelto_base::record::decode<Query>(text);
    if (!q) return q.error();
    return std::string(q->q ? *q->q : "-") + "|" + (q->kind ? "kind" : "any") + "|" +
           std::to_string(q->page);
  };
  EXPECT_EQ(query("{}"), "-|any|0");
  EXPECT_EQ(query(R"({"q":"x","kind":null,"page":3})"), "x|any|3");
  EXPECT_EQ(query(R"({"kind":"want"})"), "-|kind|0");
  // The page is a plain number that defaults to 0 when absent, so null is an error here although
  // it is accepted for "kind".
  EXPECT_EQ(query(R"({"page":null})"), "invalid type: null, expected u32 at line 1 column 12");

  auto created = zelto_base::record::decode<Created>(R"({"id":"a","url":"u"})");
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error(), "missing field `delete_token` at line 1 column 20");
}

TEST(ShareRecords, WrittenRecords) {
  Post bare{"p1", Kind::Want,   "nick",       "ko", "title", "",
            {},   std::nullopt, std::nullopt, {},   0,       "https://x/p1"};
  EXPECT_EQ(
      compact(Json(bare)),
      R"({"id":"p1","kind":"want","nickname":"nick","lang":"ko","title":"title","note":"","tags":[],)"
      R"("category":null,"folder":null,"contacts":[],"created_at":0,"url":"https://x/p1"})");

  // The kind is left unset on purpose: the expected text shows that it defaults to "offer".
  NewPost post;
  post.nickname = "n";
  post.lang = "ko";
  post.title = "t";
  post.tags = {"a"};
  post.contacts = {{Method::Email, "a@b.cd"}};
  post.client = {"1.1.0", "linux"};
  EXPECT_EQ(compact(Json(post)),
            R"({"kind":"offer","nickname":"n","lang":"ko","title":"t","note":"","tags":["a"],)"
            R"("category":null,"folder":null,"contacts":[{"method":"email","value":"a@b.cd"}],)"
            R"("client":{"app_version":"1.1.0","os":"linux"}})");
  post.folder = FolderMeta{"F", {{"x", 1, std::nullopt}}, 1, 1, true, 2};
  // Only the folder part is searched for, since the members around it are pinned by the previous
  // check.
  EXPECT_NE(compact(Json(post))
                .find(R"("folder":{"name":"F","files":[{"path":"x","bytes":1}],"file_count":1,)"
                      R"("total_bytes":1,"truncated":true,"skipped":2})"),
            std::string::npos);

  // The delete token must not appear in this JSON. The file written by mine::save does contain it,
  // so the two encodings have to stay separate.
  EXPECT_EQ(compact(Json(zelto_share::mine::MyPost{"p1", Kind::Offer, "t", "secret", 9, "u"})),
            R"({"id":"p1","kind":"offer","title":"t","created_at":9,"url":"u"})");
}

// The sizes cover an empty list, exactly the limit and a list above it. Each path is its own
// index, so for 250 files the last one kept must be "199", which proves that the front of the list
// survives.
TEST(ShareRecords, SummaryKeepsTheFirst200Files) {
  for (const std::size_t n : {0u, 200u, 250u}) {
    FolderMeta folder{"F", {}, 999, 12345, true, 7};
    for (std::size_t i = 0; i < n; ++i)
      folder.files.push_back({std::to_string(i), i, std::nullopt});
    const auto s = FolderSummary::from(folder);
    EXPECT_EQ(s.files.size(), std::min<std::size_t>(n, 200));
    // back() on an empty vector is undefined behaviour, so the case of 0 files skips this check.
    if (n > 0) {
      EXPECT_EQ(s.files.back().path, std::to_string(s.files.size() - 1));
    }
    // The totals are copied from the folder, not recounted: 999 stays 999 whether 0 or 200 files
    // are kept.
    EXPECT_EQ(s.file_count, 999u);
    EXPECT_EQ(s.total_bytes, 12345u);
  }
}

}  // namespace
