#include "zelto_share/local.hpp"
#include "zelto_share/validate.hpp"

#include <zelto_base/blake3.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace zelto_share;
using namespace zelto_share::api;
using api::local::Local;

// Members are built in the order they are declared, so dir, file and lock must stay above local,
// which is built from them. A new fixture object is made for each test.
struct Fixture : ::testing::Test {
  fs::path dir =
      fs::temp_directory_path() / ("share-local-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path file = dir / "share-mock.json";
  std::mutex lock;
  Local local{file, lock};

  // The folder must be absent at the start, since an existing store would keep the demo posts from
  // appearing.
  void SetUp() override { fs::remove_all(dir); }
  void TearDown() override { fs::remove_all(dir); }

  std::string slurp() const {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Sets just enough for a listing; the time and the id are what decide a post's place in it.
  Post post_at(std::int64_t created_at, std::string id) {
    Post p;
    p.id = std::move(id);
    p.nickname = "CalmOtter1";
    p.lang = "ko";
    p.title = "t";
    p.created_at = created_at;
    return p;
  }
  void write_store(const local::Store& s) {
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before Local reads it.
    std::ofstream(file) << local::encode(s);
  }
  // Gives the ids in listed order and then the paging state, such as "p119 p120 last" or, when
  // more follows, "next 1" at the end.
  std::string ids(const Query& q) {
    auto page = local.list(q);
    if (!page) return "error";
    std::string s;
    for (const auto& p : page->items) s += p.id + " ";
    return s + (page->next ? "next " + std::to_string(*page->next) : "last");
  }
};

NewPost offer() {
  NewPost p;
  p.kind = Kind::Offer;
  p.nickname = "CalmOtter12";
  p.lang = "en";
  p.title = "Maps";
  p.contacts = {{contact::Method::Email, "a@example.com"}};
  // The values are name, files, file count, total bytes, truncated and skipped; the one file has
  // no digest.
  p.folder = collect::FolderMeta{"F", {{"a.txt", 1, std::nullopt}}, 1, 1, false, 0};
  p.client = {"1.1.0", "linux"};
  return p;
}

TEST_F(Fixture, DemoStore) {
  EXPECT_EQ(
      ids({}),
      "d-1k4m7q d-2p8r3t d-3b5n9w d-4c2h6j d-5d7f1g d-6e3k8m d-7g9p2r d-8h4s6v d-9j5t7x last");
  // The listing above has written the demo posts to the file, so this must come after it.
  auto store = zelto_base::record::decode<local::Store>(slurp());
  ASSERT_TRUE(store) << store.error();
  EXPECT_EQ(store->format, 1u);
  ASSERT_EQ(store->posts.size(), 9u);
  // The zeros belong to the posts that want something and so have no folder.
  const std::array<std::size_t, 9> files{7, 0, 6, 5, 5, 0, 6, 0, 4};
  const std::array<std::int64_t, 9> ages{2, 5, 9, 26, 49, 75, 98, 121, 146};
  // The first post is 2 hours old, so adding 2 hours gives the moment the store was made. The
  // other ages are then checked exactly, without reading a clock that has moved on.
  const auto now = store->posts[0].post.created_at + 2 * 3600;
  for (std::size_t i = 0; i < 9; ++i) {
    const auto& s = store->posts[i];
    EXPECT_TRUE(std::regex_match(s.post.id, std::regex("d-[1-9][a-z][0-9][a-z][0-9][a-z]")));
    EXPECT_TRUE(std::regex_match(s.delete_token, std::regex("[0-9a-f]{32}")));
    EXPECT_EQ(s.post.created_at, now - ages[i] * 3600);
    EXPECT_EQ(s.post.url, "https://veskaro.zelto.app/s/" + s.post.id);
    EXPECT_EQ(s.post.folder.has_value(), s.post.kind == Kind::Offer);
    EXPECT_EQ(s.post.folder ? s.post.folder->files.size() : 0, files[i]);
    // Every demo post passes the checks a new post passes.
    NewPost as_new{s.post.kind, s.post.nickname, s.post.lang,  s.post.title,    s.post.note,
                   s.post.tags, s.post.category, std::nullopt, s.post.contacts, {"1.1.0", "linux"}};
    if (s.post.folder) {
      as_new.folder =
          collect::FolderMeta{s.post.folder->name, s.post.folder->files, 0, 0, false, 0};
      for (const auto& f : s.post.folder->files) {
        // Demo files have no content to hash, so each digest is taken from the text of the path.
        EXPECT_EQ(f.hash, "blake3:" + zelto_base::blake3::hex(zelto_base::blake3::hash(f.path)));
      }
    }
    auto checked = validate::normalized(as_new);
    EXPECT_TRUE(checked) << s.post.id;
    if (checked) {
      // The contacts must already be in canonical form, or normalising would change them.
      EXPECT_EQ(checked->contacts, s.post.contacts) << s.post.id;
    }
  }
}

TEST_F(Fixture, GetOfUnknownIdLeavesNoFile) {
  // A lookup that finds nothing must not leave a store behind; the successful one below does write
  // the demo posts.
  EXPECT_TRUE(std::holds_alternative<error::NotFound>(local.get("d-zzzz").error()));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(std::holds_alternative<error::Invalid>(local.get("a/b").error()));
  EXPECT_EQ(local.get("d-3b5n9w")->lang, "en");
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(Fixture, Filters) {
  struct Case {
    Query q;
    std::string want;
  };
  // The language is compared without case, but the category "Work" does not match "work". A search
  // text of blanks and an empty category or language do not filter. Each word of the search must
  // match somewhere in the post, so "STREET raw" finds one and "street piano" none. The last row
  // asks for the largest 32-bit page number, which must give an empty last page.
  const std::vector<Case> cases = {
      {{std::nullopt, std::nullopt, Kind::Want, std::nullopt, 0},
       "d-2p8r3t d-6e3k8m d-8h4s6v last"},
      {{std::nullopt, std::nullopt, std::nullopt, "KO", 0}, "d-1k4m7q d-2p8r3t last"},
      {{std::nullopt, "Work", std::nullopt, std::nullopt, 0}, "last"},
      {{std::nullopt, "work", Kind::Offer, std::nullopt, 0}, "d-1k4m7q d-4c2h6j last"},
      {{" \t ", "", std::nullopt, "", 0},
       "d-1k4m7q d-2p8r3t d-3b5n9w d-4c2h6j d-5d7f1g d-6e3k8m "
       "d-7g9p2r d-8h4s6v d-9j5t7x last"},
      {{"STREET raw", std::nullopt, std::nullopt, std::nullopt, 0}, "d-3b5n9w last"},
      {{"street piano", std::nullopt, std::nullopt, std::nullopt, 0}, "last"},
      {{".cr3", std::nullopt, std::nullopt, std::nullopt, 0}, "d-3b5n9w last"},     // a file path
      {{"fuchs88", std::nullopt, std::nullopt, std::nullopt, 0}, "d-5d7f1g last"},  // nickname
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1}, "last"},
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 4294967295u}, "last"},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(c.q), c.want) << c.q.q.value_or("-");
}

TEST_F(Fixture, PagesAndOrder) {
  local::Store s;
  // Times fall from 100 to 80 while ids rise from p100 to p120, so the newest post comes first.
  for (int i = 0; i < 21; ++i)
    s.posts.push_back({post_at(100 - i, "p" + std::to_string(100 + i)), "t", {}});
  s.posts.push_back({post_at(100, "p099"), "t", {}});  // same time as p100, smaller id
  write_store(s);
  // Three ids of four characters and a space make 15. At equal times the larger id goes first,
  // which puts p100 before p099 although p099 was added last.
  EXPECT_EQ(ids({}).substr(0, 15), "p100 p099 p101 ");
  EXPECT_TRUE(ids({}).ends_with("next 1"));
  Query second;
  second.page = 1;
  // Of 22 posts, 20 fill page 0 and two are left for page 1.
  EXPECT_EQ(ids(second), "p119 p120 last");
  // Exactly one full page, p100 to p119: there must be no next page that would turn out empty.
  s.posts.resize(20);
  write_store(s);
  EXPECT_TRUE(ids({}).ends_with("p119 last"));
  // Listing an existing store never rewrites it.
  const auto before = fs::last_write_time(file);
  ids({});
  EXPECT_EQ(fs::last_write_time(file), before);
}

TEST_F(Fixture, CreateDeleteReport) {
  auto created = local.create(offer());
  ASSERT_TRUE(created);
  EXPECT_TRUE(std::regex_match(created->id, std::regex("d-[0-9a-z]{1,10}")));
  EXPECT_TRUE(std::regex_match(created->delete_token, std::regex("[0-9a-f]{32}")));
  EXPECT_EQ(created->url, "https://veskaro.zelto.app/s/" + created->id);
  auto again = local.create(offer());
  // The same offer twice makes two separate posts, each with its own id and token.
  EXPECT_NE(again->id, created->id);
  EXPECT_NE(again->delete_token, created->delete_token);
  const auto got = local.get(created->id);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->folder->files[0].hash, std::nullopt);
  // The file is indented, with a space after the colon. A missing digest must leave out the key
  // instead of storing null.
  EXPECT_EQ(slurp().find("\"hash\": null"), std::string::npos);

  ASSERT_TRUE(local.report(created->id, "  spam "));
  ASSERT_TRUE(local.report(created->id, "spam"));
  auto store = zelto_base::record::decode<local::Store>(slurp());
  // The new post follows the nine demo posts, so it has index 9. The reason is trimmed, and an
  // equal second report is kept.
  EXPECT_EQ(store->posts[9].reports, (std::vector<std::string>{"spam", "spam"}));

  // Tokens are stored in lower case and compared with case, so the same digits with capital
  // letters are refused.
  std::string upper = created->delete_token;
  for (auto& c : upper) c = static_cast<char>(std::toupper(c));
  const auto refused = local.remove(created->id, upper);
  ASSERT_FALSE(refused);
  const auto& r = std::get<error::Rejected>(refused.error());
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(r.code, "bad_token");
  EXPECT_EQ(r.message, "delete token does not match");
  ASSERT_TRUE(local.remove(created->id, created->delete_token));
  // Once the post is gone the right token no longer matters: the answer is NotFound and not a bad
  // token.
  EXPECT_TRUE(std::holds_alternative<error::NotFound>(
      local.remove(created->id, created->delete_token).error()));
  store = zelto_base::record::decode<local::Store>(slurp());
  // Nine demo posts and the second offer remain, which has moved up from index 10 to 9.
  ASSERT_EQ(store->posts.size(), 10u);
  EXPECT_EQ(store->posts[9].post.id, again->id);
}

TEST_F(Fixture, DamagedStoreIsNeverReplaced) {
  // An empty file, a file cut short and one without a format. None of them counts as a missing
  // store, which would bring in the demo posts.
  for (const std::string text : {"", "{\"format\":1,\"posts\":[", "{\"posts\":[]}"}) {
    fs::create_directories(dir);
    std::ofstream(file) << text;
    // Create is tried as well because it writes: it must fail before it touches the file.
    for (int op = 0; op < 3; ++op) {
      const auto e = op == 0   ? local.list({}).error()
                     : op == 1 ? local.get("d-1k4m7q").error()
                               : local.create(offer()).error();
      const auto* bad = std::get_if<error::BadResponse>(&e);
      ASSERT_NE(bad, nullptr) << text;
      // The path at the front tells the user which file is damaged.
      EXPECT_TRUE(bad->text.starts_with(file.string() + ": ")) << bad->text;
    }
    EXPECT_EQ(slurp(), text);
  }
}

TEST_F(Fixture, FormatAndReportsKept) {
  fs::create_directories(dir);
  std::ofstream(file)
      << R"({"format":7,"posts":[{"post":{"id":"x1","kind":"want","nickname":"n",)"
         R"("lang":"ko","title":"t","created_at":1},"delete_token":"k"}],"extra":1})";
  // A store with a different format number is accepted, and the number is written back as it was
  // read.
  ASSERT_TRUE(local.report("x1", "why"));
  EXPECT_NE(slurp().find("\"format\": 7"), std::string::npos);
  // The token is compared with the stored one, so it need not have the 32 hex digits of a
  // generated token.
  ASSERT_TRUE(local.remove("x1", "k"));
  // Rewriting drops the unknown key "extra", indents by two spaces and ends without a line break.
  EXPECT_EQ(slurp(), "{\n  \"format\": 7,\n  \"posts\": []\n}");
}

}  // namespace
