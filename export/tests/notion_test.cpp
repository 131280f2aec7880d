#include "tree_fixture.hpp"

#include "zelto_export/notion.hpp"
#include "zelto_export/walk.hpp"

#include <zelto_testsupport/fake_http.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using export_test::Tree;
using namespace zelto_export;
using Json = zelto_base::record::Json;
using zelto_testsupport::FakeHttp;
using Kind = ExportError::Kind;

const std::string kPage = "11111111-2222-3333-4444-555555555555";

struct NotionFake {
  FakeHttp http;
  ClientConfig config;
  Json log;  // read once, after the send
  NotionFake() { config.notion_base = http.base(); }

  // A page, appends and uploads that all succeed; `first` replies are tried before them.
  void standard(Json first = Json::array()) {
    Json script = std::move(first);
    script.push_back(Json{{"method", "POST"},
                          {"path", "/v1/pages"},
                          {"body", Json{{"id", kPage}, {"url", "https://www.notion.so/x-1111"}}}});
    script.push_back(Json{{"method", "PATCH"},
                          {"prefix", "/v1/blocks/"},
                          {"body", Json{{"results", Json::array()}}}});
    script.push_back(Json{{"method", "POST"},
                          {"path", "/v1/file_uploads"},
                          {"body", Json{{"id", "up-1"}, {"status", "pending"}}}});
    script.push_back(Json{{"method", "POST"},
                          {"prefix", "/v1/file_uploads/"},
                          {"body", Json{{"id", "up-1"}, {"status", "uploaded"}}}});
    http.script(script);
  }

  std::vector<Json> requests(const std::string& method, const std::string& prefix) {
    if (log.is_null()) log = http.log();
    std::vector<Json> out;
    for (auto& e : log) {
      if (e["method"] == method && e["path"].get<std::string>().starts_with(prefix))
        out.push_back(e);
    }
    return out;
  }
};

Plan plan_of(const Tree& t) {
  return *zelto_export::plan(t.root(), Target::Notion,
                             Options{"Folder sent from Zelto", 200, 65536, false});
}

std::expected<Sent, ExportError> send(NotionFake& f, const Tree& t, const Plan& p,
                                      std::optional<std::string> parent = std::nullopt,
                                      Progress* progress = nullptr) {
  Progress local;
  return notion::send("tok", parent, t.root(), p, f.config, progress ? *progress : local);
}

Json body_of(const Json& entry) {
  return Json::parse(entry["body"].get<std::string>());
}

TEST(ExportNotion, PageIds) {
  const std::string id = "01234567-89ab-cdef-0123-456789abcdef";
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"0123456789ABCDEF0123456789abcdef", id},
      {"  01234567-89AB-cdef-0123-456789abcdef \n", id},
      {"https://www.notion.so/My-Page-0123456789abcdef0123456789ABCDEF?pvs=4#h", id},
      {"x/?p=0123456789abcdef0123456789abcdef", id},
      {"https://www.notion.so/0123456789abcdef0123456789abcdef///", id},
      {"My-Page-0123456789abcdef0123456789abcdef", std::nullopt},
      {"0123456789abcdef0123456789abcde", std::nullopt},
      {"0123456789abcdef0123456789abcdef0", std::nullopt},
      {"0123456789abcdef0123456789abcdeg", std::nullopt},
      {"0123456-789ab-cdef-0123-456789abcdef", std::nullopt},
      {"https://www.notion.so/Page0123456789abcdef0123456789abcdef", std::nullopt},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(parse_notion_id(in), out) << in;
}

TEST(ExportNotion, Chunks) {
  auto sizes = [](const std::vector<std::string>& v) {
    std::vector<std::size_t> out;
    for (const auto& s : v) out.push_back(notion::utf16_units(s));
    return out;
  };
  EXPECT_TRUE(notion::chunks("").empty());
  EXPECT_EQ(sizes(notion::chunks(std::string(2001, 'a'))), (std::vector<std::size_t>{2000, 1}));
  std::string emoji;
  for (int i = 0; i < 1001; ++i) emoji += "\U0001F600";
  EXPECT_EQ(sizes(notion::chunks(emoji)), (std::vector<std::size_t>{2000, 2}));
  EXPECT_EQ(notion::chunks(emoji)[0].size(), 4000u);  // 1,000 emoji, none split

  std::string text(65'000, 'x');
  text[45'000] = '\n';
  std::vector<std::size_t> lengths;
  for (const auto& p : notion::pieces(text)) lengths.push_back(p.size());
  EXPECT_EQ(lengths, (std::vector<std::size_t>{45'001, 19'999}));
  lengths.clear();
  for (const auto& p : notion::pieces(std::string(150'000, 'y'))) lengths.push_back(p.size());
  EXPECT_EQ(lengths, (std::vector<std::size_t>{60'000, 60'000, 30'000}));
  std::string hangul = "a";
  for (int i = 0; i < 21'000; ++i) hangul += "한";
  lengths.clear();
  for (const auto& p : notion::pieces(hangul)) lengths.push_back(p.size());
  EXPECT_EQ(lengths.front(), 59'998u);
}

TEST(ExportNotion, AnEmptyFolderMakesAPageWithTheSummaryOnly) {
  Tree t;
  t.dir("x");
  NotionFake f;
  ASSERT_TRUE(f.http.ok());
  f.standard();
  auto p = *zelto_export::plan(t.at("x"), Target::Notion,
                               Options{"Folder sent from Zelto", 200, 65536, false});
  auto sent =
      notion::send("tok", "https://www.notion.so/My-Page-0123456789abcdef0123456789ABCDEF?pvs=4#h",
                   t.at("x"), p, f.config, *std::make_unique<Progress>());
  ASSERT_TRUE(sent) << sent.error().display();
  EXPECT_EQ(sent->url, "https://www.notion.so/x-1111");
  EXPECT_EQ(sent->uploaded + sent->inlined, 0u);
  EXPECT_TRUE(sent->failed.empty());
  auto log = f.http.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["path"], "/v1/pages");
  EXPECT_EQ(zelto_testsupport::header_of(log[0], "Notion-Version"), "2026-12-01");
  const Json body = body_of(log[0]);
  EXPECT_EQ(body["markdown"], "# x\n\nFolder sent from Zelto\n\n");
  EXPECT_EQ(body["parent"]["page_id"], "01234567-89ab-cdef-0123-456789abcdef");
  EXPECT_NE(log[0]["body"].get<std::string>().find("\n  \"markdown\": "), std::string::npos);

  NotionFake none;
  auto bad = notion::send("tok", std::string(31, 'a'), t.root(), p, none.config,
                          *std::make_unique<Progress>());
  EXPECT_EQ(bad.error().kind, Kind::bad_target);
  EXPECT_TRUE(none.http.log().empty());
}

TEST(ExportNotion, TextsOnThePageAndAsBlocks) {
  Tree t;
  t.text("a.txt", "hi");
  t.text("b.txt", std::string(2001, 'b'));
  t.text("c.txt", "after");
  t.text("Notes.md", "# T");
  NotionFake f;
  f.standard();
  auto sent = send(f, t, plan_of(t));
  ASSERT_TRUE(sent) << sent.error().display();
  EXPECT_EQ(sent->inlined, 4u);
  const Json page = body_of(f.requests("POST", "/v1/pages")[0]);
  EXPECT_NE(page["markdown"].get<std::string>().find("\n## a.txt\n\n```\nhi\n```\n"),
            std::string::npos);
  auto patches = f.requests("PATCH", "/v1/blocks/" + kPage + "/children");
  ASSERT_EQ(patches.size(), 1u);
  const Json children = body_of(patches[0])["children"];
  EXPECT_EQ(body_of(patches[0])["position"].dump(), R"({"type":"end"})");
  // b.txt (2,001 characters) and everything after it: c.txt, Notes.md.
  ASSERT_EQ(children.size(), 6u);
  EXPECT_EQ(children[0]["type"], "heading_3");
  EXPECT_EQ(children[0]["heading_3"]["rich_text"][0]["text"]["content"], "b.txt");
  EXPECT_EQ(children[1]["code"]["language"], "plain text");
  EXPECT_EQ(children[1]["code"]["rich_text"].size(), 2u);
  EXPECT_EQ(children[5]["code"]["language"], "markdown");

  Tree small;
  small.text("a.txt", "hi");
  small.text("Notes.md", "# T");
  NotionFake g;
  g.standard();
  ASSERT_TRUE(send(g, small, plan_of(small)));
  EXPECT_TRUE(g.requests("PATCH", "/").empty());
}

TEST(ExportNotion, Uploads) {
  Tree t;
  // Real bytes: the fake logs every body as JSON text, where a NUL takes six characters.
  t.filled("single.zip", 20'971'520, 's');
  t.filled("multi.zip", 20'971'521, 'm');
  t.file("sub/p.png", 10);
  NotionFake f;
  f.standard();
  auto sent = send(f, t, plan_of(t));
  ASSERT_TRUE(sent) << sent.error().display();
  EXPECT_EQ(sent->uploaded, 3u);
  auto starts = f.requests("POST", "/v1/file_uploads");
  // Plan order: multi.zip, single.zip, sub/p.png.
  ASSERT_FALSE(starts.empty());
  const Json multi = body_of(starts[0]);
  EXPECT_EQ(multi["mode"], "multi_part");
  EXPECT_EQ(multi["number_of_parts"], 3);
  auto sends = f.requests("POST", "/v1/file_uploads/up-1/send");
  ASSERT_EQ(sends.size(), 5u);
  std::string sent_bytes;
  for (int k = 0; k < 3; ++k) {
    const std::string b = sends[static_cast<std::size_t>(k)]["body"];
    const auto pn = b.find("name=\"part_number\"\r\n\r\n" + std::to_string(k + 1) + "\r\n");
    const auto file =
        b.find("name=\"file\"; filename=\"multi.zip\"\r\nContent-Type: application/zip\r\n\r\n");
    ASSERT_NE(pn, std::string::npos);
    ASSERT_NE(file, std::string::npos);
    EXPECT_LT(pn, file);
    const auto data_at = b.find("\r\n\r\n", file) + 4;
    sent_bytes += b.substr(data_at, b.rfind("\r\n--") - data_at);
  }
  EXPECT_EQ(sent_bytes, std::string(20'971'521, 'm'));
  EXPECT_EQ(f.requests("POST", "/v1/file_uploads/up-1/complete").size(), 1u);
  EXPECT_EQ(sends[3]["body"].get<std::string>().find("part_number"), std::string::npos);
  auto patches = f.requests("PATCH", "/v1/blocks/");
  ASSERT_EQ(patches.size(), 1u);
  const Json children = body_of(patches[0])["children"];
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[0]["file"]["name"], "multi.zip");
  EXPECT_EQ(children[2]["heading_3"]["rich_text"][0]["text"]["content"], "sub/");
  EXPECT_EQ(children[3]["image"]["caption"][0]["text"]["content"], "p.png");
}

TEST(ExportNotion, ElevenUploadsAppendAfterTheTenth) {
  Tree t;
  for (int i = 0; i < 11; ++i) t.file("f" + std::to_string(10 + i) + ".pdf", 5);
  NotionFake f;
  f.standard();
  auto sent = send(f, t, plan_of(t));
  ASSERT_TRUE(sent);
  auto patches = f.requests("PATCH", "/v1/blocks/");
  ASSERT_EQ(patches.size(), 2u);
  EXPECT_EQ(body_of(patches[0])["children"].size(), 10u);
  EXPECT_EQ(body_of(patches[1])["children"].size(), 1u);
  EXPECT_EQ(sent->uploaded, 11u);
}

TEST(ExportNotion, Refusals) {
  Tree t;
  t.text("a.txt", "hi");
  t.file("b.pdf", 5);
  t.file("c.pdf", 5);
  {
    NotionFake f;
    f.standard(Json::array(
        {Json{{"path", "/v1/pages"},
              {"times", 1},
              {"status", 400},
              {"body", Json{{"code", "validation_error"}, {"message", "body too long"}}}}}));
    auto sent = send(f, t, plan_of(t));
    ASSERT_TRUE(sent);
    auto pages = f.requests("POST", "/v1/pages");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(body_of(pages[1])["markdown"].get<std::string>().find("## a.txt"), std::string::npos);
    EXPECT_EQ(sent->inlined, 1u);
  }
  {
    NotionFake f;
    f.standard(Json::array({Json{
        {"path", "/v1/pages"},
        {"status", 400},
        {"body", Json{{"code", "validation_error"}, {"message", "parent page not found"}}}}}));
    auto r = send(f, t, plan_of(t));
    EXPECT_EQ(r.error().display(),
              "서비스 오류 (HTTP 400 validation_error): parent page not found");
  }
  {
    NotionFake f;
    f.standard(Json::array(
        {Json{{"path", "/v1/file_uploads/up-1/send"},
              {"times", 1},
              {"body", Json{{"status", "failed"},
                            {"file_import_result", Json{{"error", Json{{"message", "bad"}}}}}}}}}));
    auto sent = send(f, t, plan_of(t));
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->failed.size(), 1u);
    EXPECT_EQ(sent->failed[0].first, "b.pdf");
    EXPECT_EQ(sent->failed[0].second, "서비스 오류 (HTTP 0 upload_failed): bad");
    EXPECT_EQ(sent->uploaded, 1u);
  }
}

TEST(ExportNotion, CancelDuringAMultiPartUploadAppendsWhatIsPending) {
  Tree t;
  t.file("a.pdf", 5);
  t.filled("big.zip", 30'000'000, 'z');
  NotionFake f;
  f.standard();
  Progress progress;
  // The user stops once the first part is out.
  progress.hook = [&](const Snapshot& s) { return s.bytes_done < 10'485'760; };
  auto r = send(f, t, plan_of(t), std::nullopt, &progress);
  EXPECT_EQ(r.error().kind, Kind::cancelled);
  auto patches = f.requests("PATCH", "/v1/blocks/");
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(body_of(patches[0])["children"][0]["type"], "pdf");
  EXPECT_EQ(f.requests("POST", "/v1/file_uploads/up-1/send").size(), 2u);  // a.pdf, part 1
  EXPECT_TRUE(f.requests("POST", "/v1/file_uploads/up-1/complete").empty());
}

TEST(ExportNotion, CancelDuringTheLastUploadStillCountsBeforeTheFinalAppend) {
  Tree t;
  t.file("a.pdf", 5);
  t.file("b.pdf", 7);
  NotionFake f;
  f.standard();
  Progress progress;
  // The user presses Cancel while the last file is on its way: the next look says stop.
  progress.total = 2;
  progress.hook = [&](const Snapshot& s) { return s.done < s.total; };
  auto r = send(f, t, plan_of(t), std::nullopt, &progress);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, Kind::cancelled);
  // What was uploaded is still listed on the page.
  auto patches = f.requests("PATCH", "/v1/blocks/");
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(body_of(patches[0])["children"].size(), 2u);
}

}  // namespace
