#include "zelto_share/collect.hpp"
#include "zelto_share/mine.hpp"
#include "zelto_share/post.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelto_base::record::compact;
using zelto_base::record::Json;
using zelto_share::PostInput;
using zelto_share::collect::FolderMeta;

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

const std::string kFolder =
    R"({"name":"Scores","files":[{"path":"a/b.pdf","bytes":3,"hash":"blake3:00"},{"path":"c.txt","bytes":0,"hash":null}],)"
    R"("file_count":2,"total_bytes":3,"truncated":false,"skipped":1})";

TEST(ShareRecords, PostInputRoundTripAndDefaults) {
  const std::string empty_rest =
      R"("note":"","tags":"","category":null,"folder":null,"contacts":[]})";
  const std::vector<Case> cases = {
      {R"({"kind":"offer","nickname":"n","title":"t","note":"x","tags":"a, b","category":"music","folder":)" +
           kFolder + R"(,"contacts":[{"method":"email","value":"a@b"},{"method":"signal"}]})",
       R"({"kind":"offer","nickname":"n","title":"t","note":"x","tags":"a, b","category":"music","folder":)" +
           kFolder +
           R"(,"contacts":[{"method":"email","value":"a@b"},{"method":"signal","value":""}]})"},
      {R"({"title":"t","nickname":"n","kind":"want"})",
       R"({"kind":"want","nickname":"n","title":"t",)" + empty_rest},
      {R"({"kind":{"want":null},"nickname":"n","title":"t"})",
       R"({"kind":"want","nickname":"n","title":"t",)" + empty_rest},
      // The array form: at least three values, the rest take their defaults.
      {R"(["offer","n","t"])", R"({"kind":"offer","nickname":"n","title":"t",)" + empty_rest},
      {R"(["offer","n","t","note","x,y",null,["F",[],0,0,true,0]])",
       R"({"kind":"offer","nickname":"n","title":"t","note":"note","tags":"x,y","category":null,)"
       R"("folder":{"name":"F","files":[],"file_count":0,"total_bytes":0,"truncated":true,"skipped":0},"contacts":[]})"},
      // The method name is checked by the posting command, not here.
      {R"({"kind":"offer","nickname":"n","title":"t","contacts":[{"method":"pigeon","value":"v"}]})",
       R"({"kind":"offer","nickname":"n","title":"t","note":"","tags":"","category":null,"folder":null,)"
       R"("contacts":[{"method":"pigeon","value":"v"}]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode<PostInput>(c.in), c.out) << c.in;
}

TEST(ShareRecords, PostInputRefusals) {
  const std::vector<Case> cases = {
      {R"({"kind":"sell","nickname":"n","title":"t"})",
       "unknown variant `sell`, expected `offer` or `want` at line 1 column 14"},
      {R"({"kind":{"sell":null},"nickname":"n","title":"t"})",
       "unknown variant `sell`, expected `offer` or `want` at line 1 column 15"},
      {R"({"kind":"Offer","nickname":"n","title":"t"})",
       "unknown variant `Offer`, expected `offer` or `want` at line 1 column 15"},
      {R"({"kind":"offer","title":"t"})", "missing field `nickname` at line 1 column 28"},
      {R"({"kind":"offer","nickname":"n"})", "missing field `title` at line 1 column 31"},
      {R"({"nickname":"n","title":"t"})", "missing field `kind` at line 1 column 28"},
      {R"(["offer","n"])",
       "invalid length 2, expected struct PostInput with 8 elements at line 1 column 12"},
      {R"({"kind":"offer","nickname":"n","title":"t","contacts":[{"value":"v"}]})",
       "missing field `method` at line 1 column 68"},
      {R"({"kind":"offer","nickname":"n","title":"t","tags":["a"]})",
       "invalid type: sequence, expected a string at line 1 column 50"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode<PostInput>(c.in), c.out) << c.in;
}

TEST(ShareRecords, FolderMeta) {
  const std::vector<Case> cases = {
      {kFolder, kFolder},
      {R"(["F",[{"path":"p","bytes":1}],1,1,false,0])",
       R"({"name":"F","files":[{"path":"p","bytes":1,"hash":null}],"file_count":1,"total_bytes":1,"truncated":false,"skipped":0})"},
      {R"({"name":"F","files":[],"file_count":0,"total_bytes":0,"truncated":false})",
       "missing field `skipped` at line 1 column 72"},
      {R"({"name":"F","files":[{"bytes":1}],"file_count":0,"total_bytes":0,"truncated":false,"skipped":0})",
       "missing field `path` at line 1 column 32"},
      {R"({"name":"F","files":[{"path":"p"}],"file_count":0,"total_bytes":0,"truncated":false,"skipped":0})",
       "missing field `bytes` at line 1 column 33"},
      {R"(["F",[],0,0,false])",
       "invalid length 5, expected struct FolderMeta with 6 elements at line 1 column 17"},
      {R"(["F",[],0,0,false,0,1])", "trailing characters at line 1 column 20"},
      {R"(["F",[],"0",0,false,0])", "invalid type: string \"0\", expected u64 at line 1 column 11"},
  };
  for (const auto& c : cases) EXPECT_EQ(reencode<FolderMeta>(c.in), c.out) << c.in;
}

TEST(ShareRecords, WrittenRecords) {
  using namespace zelto_share;
  Post bare{"p1", Kind::Want,   "nick",       "ko", "title", "",
            {},   std::nullopt, std::nullopt, {},   0,       "https://x/p1"};
  EXPECT_EQ(
      compact(Json(bare)),
      R"({"id":"p1","kind":"want","nickname":"nick","lang":"ko","title":"title","note":"","tags":[],)"
      R"("category":null,"folder":null,"contacts":[],"created_at":0,"url":"https://x/p1"})");
  Post full = bare;
  full.kind = Kind::Offer;
  full.tags = {"a"};
  full.category = "music";
  full.folder = FolderSummary{"F", 1, 2, {{"a.txt", 2, std::nullopt}}};
  full.contacts = {{Method::KakaoTalk, "id"}, {Method::WhatsApp, "+1"}};
  full.created_at = -5;
  EXPECT_EQ(
      compact(Json(Page{{full}, std::nullopt})),
      R"({"items":[{"id":"p1","kind":"offer","nickname":"nick","lang":"ko","title":"title","note":"",)"
      R"("tags":["a"],"category":"music","folder":{"name":"F","file_count":1,"total_bytes":2,)"
      R"("files":[{"path":"a.txt","bytes":2,"hash":null}]},"contacts":[{"method":"kakao_talk","value":"id"},)"
      R"({"method":"whats_app","value":"+1"}],"created_at":-5,"url":"https://x/p1"}],"next":null})");
  EXPECT_EQ(compact(Json(Page{{}, 3})), R"({"items":[],"next":3})");
  EXPECT_EQ(compact(Json(mine::MyPost{"p1", Kind::Offer, "t", 9, "u"})),
            R"({"id":"p1","kind":"offer","title":"t","created_at":9,"url":"u"})");
  EXPECT_EQ(compact(Json(Posted{"p1", "u", false})), R"({"id":"p1","url":"u","kept":false})");
  const std::vector<std::string> methods = {
      "email",  "telegram", "kakao_talk",  "line",      "we_chat", "qq",      "whats_app",
      "signal", "discord",  "google_chat", "messenger", "viber",   "threema", "matrix"};
  for (std::size_t i = 0; i < methods.size(); ++i) {
    EXPECT_EQ(compact(Json(static_cast<Method>(i))), "\"" + methods[i] + "\"");
    EXPECT_EQ(reencode<Method>("\"" + methods[i] + "\""), "\"" + methods[i] + "\"");
  }
  EXPECT_EQ(
      reencode<Method>(R"("WhatsApp")"),
      "unknown variant `WhatsApp`, expected one of `email`, `telegram`, `kakao_talk`, `line`, "
      "`we_chat`, `qq`, `whats_app`, `signal`, `discord`, `google_chat`, `messenger`, `viber`, "
      "`threema`, `matrix` at line 1 column 10");
}

}  // namespace
