/*
 * Checks the bridge between page and application as plain functions, without a window. A message
 * from the page passes through parse_envelope and then judge, which weighs its key and the address
 * shown by the main frame; reply_text and event_script produce the text that travels back. The key
 * from make_invocation_key ties both ends together: bridge_script carries it into the page and
 * judge compares it.
 */
#include "zelto_desktop_lib/shell/bridge.hpp"
#include "zelto_desktop_lib/shell/config.hpp"

#include <gtest/gtest.h>

using namespace zelto_desktop_lib;
using namespace zelto_desktop_lib::shell;

namespace {

// The command is fixed because the verdicts tested here turn on the key and the shown address.
Envelope call(std::string key) {
  Envelope e;
  e.key = std::move(key);
  e.cmd = "app_info";
  return e;
}

}  // namespace

TEST(Bridge, InvocationKeyIsFreshRandomHex) {
  const auto a = make_invocation_key();
  const auto b = make_invocation_key();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  // Searching with the quotes included checks that the key stands in the script as a complete
  // string literal.
  EXPECT_NE(bridge_script(a).find("\"" + a + "\""), std::string::npos);
  EXPECT_NE(bridge_script(a, "http://asset.localhost/t").find("\"http://asset.localhost/t\""),
            std::string::npos);
  EXPECT_NE(bridge_script(a).find("SOFTWARE_RENDER = false;"), std::string::npos);
  EXPECT_NE(bridge_script(a, "", true).find("SOFTWARE_RENDER = true;"), std::string::npos);
  // Frames inside the page never see it.
  EXPECT_EQ(frame_script().find(a), std::string::npos);
}

TEST(Bridge, WhoMayCall) {
  const std::string key = make_invocation_key();
  const std::string own = std::string(kPageOrigin) + "/index.html";
  struct Case {
    std::string key;
    std::string shown;  // what the main frame shows
    Verdict want;
  };
  // The origin has to match as a whole. The entries that append ".evil.example/" or ":8080/" begin
  // with the right text but are other origins, so a bare prefix test would let them pass.
  const Case cases[] = {
      {key, own, Verdict::dispatch},
      {key, std::string(kPageOrigin), Verdict::dispatch},
      {key, std::string(kPageOrigin) + "/deep/page?x=1", Verdict::dispatch},
      {key, "https://example.com/", Verdict::refuse},
      {key, std::string(kAssetOrigin) + "/etc/passwd", Verdict::refuse},
      {key, std::string(kPageOrigin) + ".evil.example/", Verdict::refuse},
      {key, std::string(kPageOrigin) + ":8080/", Verdict::refuse},
      {key, "about:blank", Verdict::refuse},
      {key, "", Verdict::refuse},
      {"", own, Verdict::drop},
      {key.substr(1), own, Verdict::drop},
      {std::string(32, '0'), own, Verdict::drop},
      {key + "0", own, Verdict::drop},
      {std::string(32, '0'), "https://example.com/", Verdict::drop},  // no key: not even refused
  };
  // The key outranks the address: a wrong key is dropped wherever the page is, while a right key
  // on a foreign page gets a refusal.
  for (const auto& c : cases) {
    EXPECT_EQ(judge(call(c.key), key, c.shown), c.want) << c.key << " " << c.shown;
  }
  // An empty expected key matches nothing, not even an equally empty one, so a bridge without a
  // key accepts no call.
  EXPECT_EQ(judge(call(""), "", own), Verdict::drop);
  EXPECT_EQ(not_allowed_text("pick_folder"), "Command pick_folder not allowed by ACL");
}

TEST(Bridge, EnvelopeIsRead) {
  // What a page writes about where it comes from is not part of the call.
  auto e = parse_envelope(
      R"({"key":"k","origin":"zelto://localhost","top":true,"cmd":"read_text","args":{"path":"/a"}})");
  ASSERT_TRUE(e) << e.error();
  EXPECT_EQ(e->key, "k");
  EXPECT_EQ(e->cmd, "read_text");
  ASSERT_TRUE(e->args.is_object());
  EXPECT_EQ(e->args.find("path")->text, "/a");

  auto no_args = parse_envelope(R"({"key":"k","cmd":"x"})");
  ASSERT_TRUE(no_args);
  // Absent args read as JSON null and are no error, whereas key and cmd must both be present and
  // be strings.
  EXPECT_EQ(no_args->args.kind, zelto_base::json::Kind::null);

  for (const char* bad : {"", "[]", "{", R"({"key":"k"})", R"({"cmd":"x"})",
                          R"({"key":1,"cmd":"x"})", R"({"key":"k","cmd":["x"]})"}) {
    EXPECT_FALSE(parse_envelope(bad)) << bad;
  }
}

TEST(Bridge, RepliesTellResolvedFromRejected) {
  EXPECT_EQ(reply_text(Answer::reply(Json(nullptr))), R"({"ok":true,"value":null})");
  EXPECT_EQ(reply_text(Answer::reply(Json{{"a", 1}})), R"({"ok":true,"value":{"a":1}})");
  // Raw bytes travel as base64 under "bytes" instead of "value". Four bytes make one full group of
  // three and one left over, hence the "==" padding; the three bytes below need none.
  EXPECT_EQ(reply_text(Answer::raw({0x89, 'P', 'N', 'G'})), R"({"ok":true,"bytes":"iVBORw=="})");
  EXPECT_EQ(reply_text(Answer::raw({1, 2, 3})), R"({"ok":true,"bytes":"AQID"})");
  // A refusal is a bare string and a failure is an object with code and detail, so the page can
  // tell them apart by type.
  EXPECT_EQ(reply_text(Answer::refused("Command x not found")),
            R"({"ok":false,"error":"Command x not found"})");
  EXPECT_EQ(reply_text(Answer::failed(ApiError{"scan-failed", "gone"})),
            R"({"ok":false,"error":{"code":"scan-failed","detail":"gone"}})");
}

TEST(Bridge, EventScriptCarriesJson) {
  Json payload;
  // The quote in the path must come out escaped, or it would end the string literal early and
  // break the script.
  payload["path"] = "/a\"b</script>";
  EXPECT_EQ(
      event_script("disk-changed", payload),
      R"(window.__ZELTO__ && window.__ZELTO__.__event("disk-changed",{"path":"/a\"b</script>"});)");
}
