#include "tree_fixture.hpp"

#include "zelto_export/miro.hpp"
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

Json ok_reply(const std::string& path_prefix) {
  return Json{{"prefix", path_prefix}, {"status", 201}, {"body", Json{{"id", "item"}}}};
}

struct MiroFake {
  FakeHttp http;
  ClientConfig config;

  MiroFake() { config.miro_base = http.base() + "/"; }

  void standard(Json extra = Json::array()) {
    Json script = std::move(extra);
    script.push_back(
        Json{{"method", "POST"},
             {"path", "/v2/boards"},
             {"body", Json{{"id", "uXjVO="}, {"viewLink", "https://miro.com/app/board/uXjVO=/"}}}});
    script.push_back(
        Json{{"method", "GET"}, {"prefix", "/v2/boards/"}, {"body", Json{{"id", "abcd"}}}});
    script.push_back(ok_reply("/v2/boards/"));
    http.script(script);
  }

  std::vector<Json> posts_to(const std::string& tail) {
    std::vector<Json> out;
    for (auto& e : http.log()) {
      const std::string path = e["path"];
      if (path.ends_with(tail)) out.push_back(e);
    }
    return out;
  }
};

std::expected<Sent, ExportError> send(MiroFake& f, const Tree& t, const Plan& p,
                                      std::optional<std::string> board = std::nullopt,
                                      Progress* progress = nullptr) {
  Progress local;
  return miro::send("tok", board, t.root(), p, f.config, progress ? *progress : local);
}

Plan plan_of(const Tree& t) {
  return *zelto_export::plan(t.root(), Target::Miro,
                             Options{"Folder sent from Zelto", 200, 65536, false});
}

TEST(ExportMiro, BoardIds) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"https://miro.com/app/board/uXjVO=/?share=1", "uXjVO="},
      {"https://miro.com/app/board/uXjVO%3D/?share=1", "uXjVO="},
      {"  abcd  ", "abcd"},
      {"https://miro.com/app/board/o9J_k-1#frag", "o9J_k-1"},
      {"abc", std::nullopt},
      {std::string(65, 'a'), std::nullopt},
      {std::string(64, 'a'), std::string(64, 'a')},
      {"ab.cd", std::nullopt},
      {"abcd%C3%A9", std::nullopt},
      {"abcd%3", std::nullopt},
      {"miro.com/boards/abcd", std::nullopt},
      {"https://miro.com/app/board/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(parse_miro_board_id(in), out) << in;
}

TEST(ExportMiro, SendsTheSummaryAndTheGrid) {
  Tree t;
  t.text("a.txt", "hi");
  t.text("Notes.md", "# T\n");
  t.file("b.png", 10);
  t.file("사진.jpg", 20);
  t.file("c.pdf", 30);
  t.file("d.png", 40);
  MiroFake f;
  ASSERT_TRUE(f.http.ok());
  f.standard();
  const Plan p = plan_of(t);
  Progress progress;
  std::vector<Snapshot> seen;
  progress.total = p.files.size();
  progress.hook = [&](const Snapshot& s) {
    seen.push_back(s);
    return true;
  };
  auto sent = send(f, t, p, std::nullopt, &progress);
  ASSERT_TRUE(sent) << sent.error().display();
  EXPECT_EQ(sent->url, "https://miro.com/app/board/uXjVO=/");
  EXPECT_EQ(sent->uploaded, 4u);
  EXPECT_EQ(sent->inlined, 2u);
  EXPECT_TRUE(sent->failed.empty());

  auto log = f.http.log();
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0]["path"], "/v2/boards");
  EXPECT_EQ(log[0]["body"], "{\n  \"name\": \"" + p.title +
                                "\",\n  \"description\": \"Folder sent from Zelto\"\n}");
  EXPECT_EQ(log[1]["path"], "/v2/boards/uXjVO=/docs");
  const Json summary = Json::parse(log[1]["body"].get<std::string>());
  EXPECT_EQ(summary["position"].dump(), R"({"x":-900.0,"y":0.0})");
  EXPECT_EQ(summary["data"]["contentType"], "markdown");
  EXPECT_TRUE(summary["data"]["content"].get<std::string>().starts_with("# "));

  // Plan order: a.txt, b.png, c.pdf, d.png, Notes.md, 사진.jpg.
  const std::vector<std::pair<std::string, std::string>> placed = {
      {"/v2/boards/uXjVO=/docs", R"({"x":0.0,"y":0.0})"},
      {"/v2/boards/uXjVO=/images", R"({"x":600.0,"y":0.0})"},
      {"/v2/boards/uXjVO=/documents", R"({"x":1200.0,"y":0.0})"},
      {"/v2/boards/uXjVO=/images", R"({"x":1800.0,"y":0.0})"},
      {"/v2/boards/uXjVO=/docs", R"({"x":0.0,"y":600.0})"},
      {"/v2/boards/uXjVO=/images", R"({"x":600.0,"y":600.0})"},
  };
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const auto& e = log[i + 2];
    EXPECT_EQ(e["path"], placed[i].first) << i;
    const std::string body = e["body"];
    if (body.starts_with("{")) {
      EXPECT_EQ(Json::parse(body)["position"].dump(), placed[i].second) << i;
    } else {
      EXPECT_NE(body.find(placed[i].second), std::string::npos) << i << body;
    }
  }
  EXPECT_EQ(Json::parse(log[2]["body"].get<std::string>())["data"]["content"],
            "## a.txt\n\n```\nhi\n```\n");

  const std::string image = log[7]["body"];
  const auto data_at = image.find(
      "Content-Disposition: form-data; name=\"data\"\r\nContent-Type: application/json\r\n\r\n"
      "{\"title\":\"사진.jpg\",\"position\":{\"x\":600.0,\"y\":600.0}}\r\n");
  const auto file_at = image.find(
      "Content-Disposition: form-data; name=\"resource\"; filename=\"사진.jpg\"; "
      "filename*=UTF-8''%EC%82%AC%EC%A7%84.jpg\r\nContent-Type: image/jpeg\r\n\r\n" +
      std::string(20, 'x') + "\r\n");
  EXPECT_NE(data_at, std::string::npos) << image;
  EXPECT_NE(file_at, std::string::npos);
  EXPECT_LT(data_at, file_at);
  EXPECT_NE(zelto_testsupport::header_of(log[7], "content-type")
                .find("multipart/form-data; boundary=----zelto-"),
            std::string::npos);
  const std::string ascii = log[3]["body"];
  EXPECT_EQ(ascii.find("filename*"), std::string::npos);

  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().current, p.title);
  EXPECT_EQ(seen.back().current, "");
  EXPECT_EQ(seen.back().done, 6u);
}

TEST(ExportMiro, Boards) {
  Tree t;
  struct Case {
    std::optional<std::string> board;
    Json script;
    Kind kind;
  };
  const Json limit = Json{{"code", "boards_limit"}, {"message", "Maximum Limit of boards reached"}};
  const std::vector<Case> cases = {
      {"https://miro.com/app/board/abc/", Json::array(), Kind::bad_target},
      {"abcd", Json::array({Json{{"prefix", "/v2/boards/"}, {"status", 403}}}), Kind::not_found},
      {"abcd", Json::array({Json{{"prefix", "/v2/boards/"}, {"status", 404}}}), Kind::not_found},
      {"abcd", Json::array({Json{{"prefix", "/v2/boards/"}, {"status", 500}}}), Kind::http},
      {"abcd", Json::array({Json{{"prefix", "/v2/boards/"}, {"status", 401}}}), Kind::unauthorized},
      {std::nullopt, Json::array({Json{{"path", "/v2/boards"}, {"status", 403}, {"body", limit}}}),
       Kind::board_limit},
      {std::nullopt, Json::array({Json{{"path", "/v2/boards"}, {"status", 500}, {"body", limit}}}),
       Kind::http},
      {std::nullopt, Json::array({Json{{"path", "/v2/boards"}, {"body", Json{{"id", "a/b"}}}}}),
       Kind::http},
  };
  for (const auto& c : cases) {
    MiroFake f;
    f.http.script(c.script);
    auto r = send(f, t, plan_of(t), c.board);
    ASSERT_FALSE(r) << c.script.dump();
    EXPECT_EQ(r.error().kind, c.kind) << c.script.dump() << " " << r.error().display();
    if (c.kind == Kind::bad_target) {
      EXPECT_TRUE(f.http.log().empty());
    }
    if (c.script.dump().find("a/b") != std::string::npos) {
      EXPECT_EQ(r.error().display(), "서비스 오류 (HTTP 0 bad_reply): 응답에 보드 id 가 없다");
    }
  }
  // An empty plan onto a named board: the summary alone, the board's own link.
  MiroFake f;
  f.standard();
  auto r = send(f, t, plan_of(t), " https://miro.com/app/board/abcd/?share=1 ");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->url, "https://miro.com/app/board/abcd/");
  EXPECT_EQ(r->uploaded + r->inlined, 0u);
  EXPECT_EQ(f.http.log().size(), 2u);
}

TEST(ExportMiro, FilesThatFailAreListedAndNothingFromOutsideIsSent) {
  Tree t;
  Tree outside;
  outside.text("secret.txt", "SECRET-OUTSIDE");
  outside.file("photo.png", 10);
  t.text("a.txt", "fine");
  t.file("grown.png", 10);
  t.text("sub/x.txt", "in sub");
  t.file("bin.txt", 5);
  t.file("e.png", 10);
  const Plan planned = plan_of(t);
  // After planning: an image grows past the limit, a folder becomes a link to another
  // folder, a text turns binary; and the page sends back entries it made up.
  t.file("grown.png", 6'000'001);
  std::filesystem::remove_all(t.at("sub"));
  ASSERT_EQ(::symlink(outside.root().c_str(), t.at("sub").c_str()), 0);
  t.text("bin.txt", std::string("\0\1\2", 3));
  Plan p = planned;
  p.files.push_back(
      PlannedFile{"../" + std::filesystem::path(outside.root()).filename().string() + "/secret.txt",
                  14, Inline{}});
  p.files.push_back(PlannedFile{"sub/photo.png", 10, Upload{Media::Image, "image/png"}});
  p.files.push_back(PlannedFile{"e.png", 10, Inline{}});
  p.files.push_back(PlannedFile{"e.png", 10, Upload{Media::Image, "text/html"}});

  MiroFake f;
  f.standard(
      Json::array({Json{{"path", "/v2/boards/uXjVO=/docs"}, {"times", 2}, {"status", 201}}}));
  auto sent = send(f, t, p);
  ASSERT_TRUE(sent) << sent.error().display();
  EXPECT_EQ(sent->inlined, 1u);
  EXPECT_EQ(sent->uploaded, 1u);
  std::vector<std::string> failed;
  for (const auto& [path, why] : sent->failed) failed.push_back(path + ": " + why);
  EXPECT_EQ(failed.size(), 7u);
  const std::vector<std::string> expected_start = {
      "bin.txt: 파일을 읽지 못했다: UTF-8 글이 아니다",
      "grown.png: 파일을 읽지 못했다: 파일이 Miro 의 크기 상한(6 MB)을 넘는다",
      "sub/x.txt: 파일을 읽지 못했다: 일반 파일이 아니다",
  };
  for (std::size_t i = 0; i < expected_start.size(); ++i) EXPECT_EQ(failed[i], expected_start[i]);
  for (const auto& e : f.http.log()) {
    const std::string body = e["body"];
    EXPECT_EQ(body.find("SECRET-OUTSIDE"), std::string::npos);
  }
  // The failed files left their places: e.png, the second placed item, sits at x = 600.
  auto images = f.posts_to("/images");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_NE(images[0]["body"].get<std::string>().find(R"({"x":600.0,"y":0.0})"), std::string::npos);
}

TEST(ExportMiro, FailuresThatEndTheSend) {
  Tree t;
  t.text("a.txt", "x");
  t.text("b.txt", "y");
  const Plan p = plan_of(t);
  {
    MiroFake f;
    f.standard(Json::array({Json{{"path", "/v2/boards/uXjVO=/docs"},
                                 {"status", 400},
                                 {"times", 1},
                                 {"body", Json{{"code", "bad"}, {"message", "no summary"}}}}}));
    auto r = send(f, t, p);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->failed.size(), 1u);
    EXPECT_EQ(r->failed[0].first, "");
    EXPECT_EQ(r->failed[0].second, "서비스 오류 (HTTP 400 bad): no summary");
    EXPECT_EQ(r->inlined, 2u);
  }
  {
    MiroFake f;
    f.standard(Json::array({Json{{"path", "/v2/boards/uXjVO=/docs"}, {"status", 401}}}));
    EXPECT_EQ(send(f, t, p).error().kind, Kind::unauthorized);
  }
  {
    MiroFake f;
    f.standard();
    Progress progress;
    int steps = 0;
    progress.hook = [&](const Snapshot&) { return ++steps < 2; };
    auto r = send(f, t, p, std::nullopt, &progress);
    EXPECT_EQ(r.error().kind, Kind::cancelled);
    EXPECT_TRUE(progress.cancelled);
    EXPECT_EQ(f.posts_to("/docs").size(), 1u);  // the summary; no file after the cancel
  }
}

}  // namespace
