// Thumbnails (never made), and Steam launchers on a fake library layout.
#include "browse_fixture.hpp"

#include "zelto_desktop_lib/browse/launcher.hpp"

#include <sys/stat.h>

namespace {

using namespace browse_test;

class ImageThumb : public BrowseFixture {};

// With a valid size the answer is the same for a picture, plain text, a folder, a pipe and a
// missing path, and the detail stays empty.
TEST_F(ImageThumb, EveryCallIsThumbNone) {
  // A small file declaring a huge picture must not be decoded at all.
  write(at("huge.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x20\0\0\0\x20\0", 24));
  write(at("not-a-picture.jpg"), "plain text");
  fs::create_directories(at("folder.png"));
  // Opening a pipe for reading normally blocks until a writer comes, so a command that opened this
  // one would hang the test.
  ASSERT_EQ(::mkfifo(at("pipe.png").c_str(), 0644), 0);
  for (const auto& path : {at("huge.png"), at("missing.png"), at("not-a-picture.jpg"),
                           at("folder.png"), at("pipe.png")}) {
    Answer a = call("image_thumb", {{"path", path}, {"size", 64}});
    ASSERT_EQ(a.kind, Answer::Kind::api_error) << path;
    EXPECT_EQ(a.error.code, "thumb-none");
    EXPECT_EQ(a.error.detail, "");
  }
  // 4294967296 is 2^32, one more than an unsigned 32-bit number can hold. A bad size ends as a
  // dispatch_failure, a different kind from the api_error that a well-formed call gets.
  for (const auto& bad : {nlohmann::ordered_json(-1), nlohmann::ordered_json(1.5),
                          nlohmann::ordered_json(4294967296ull)}) {
    EXPECT_EQ(call("image_thumb", {{"path", at("huge.png")}, {"size", bad}}).kind,
              Answer::Kind::dispatch_failure)
        << bad.dump();
  }
}

// A library at lib/ with steamapps/common/<games> and their manifests.
class SteamLibrary : public BrowseFixture {
 protected:
  void manifest(const std::string& file, const std::string& body) {
    write(at("lib/steamapps/" + file), body);
  }
};

TEST_F(SteamLibrary, ManifestsNameTheGames) {
  fs::create_directories(at("lib/steamapps/common/Half Game"));
  // `Common` with a capital C checks that the parent folder's name is matched without regard to
  // case.
  fs::create_directories(at("lib/steamapps/Common/Other"));
  fs::create_directories(at("lib/steamapps/common/Nameless"));
  fs::create_directories(at("lib/steamapps/common/BadId"));
  fs::create_directories(at("lib/steamapps/common/Plain"));
  // `installdir` is written `half game` while the folder is `Half Game`, and the two must still
  // match. The label comes from `name`, not from the folder.
  manifest("appmanifest_10.acf",
           "\"AppState\"\n{\n\t\"appid\"\t\t\"10\"\n\t\"name\"\t\t\"Half Game: Deluxe\"\n"
           "\t\"installdir\"\t\t\"half game\"\n}\n");
  // All on one line and without a `name`: finding the values must not depend on line breaks.
  manifest("appmanifest_20.acf", "\"AppState\" { \"appid\" \"20\" \"installdir\" \"Other\" }");
  // There is no `name` and no enclosing AppState block, so the label falls back to `Nameless`.
  manifest("appmanifest_30.acf", "\"appid\" \"30\"\n\"installdir\" \"Nameless\"\n");
  // `4x0` is not a number, so this manifest gives no launcher rather than a target built from 4.
  manifest("appmanifest_40.acf", "\"appid\" \"4x0\"\n\"installdir\" \"BadId\"\n");
  manifest("appmanifest_50.acf", std::string("\"installdir\" \"Plain\" \xFF"));  // not UTF-8
  // The pipe's name fits the manifest pattern. The lookups below must get past it without waiting
  // for a writer.
  ASSERT_EQ(::mkfifo(at("lib/steamapps/appmanifest_60.acf").c_str(), 0644), 0);

  auto half = ok("game_launcher", {{"path", at("lib/steamapps/common/Half Game")}});
  EXPECT_EQ(half.dump(),
            R"({"kind":"steam","label":"Half Game: Deluxe","target":"steam://rungameid/10"})");
  EXPECT_EQ(ok("game_launcher", {{"path", at("lib/steamapps/Common/Other/")}})["target"],
            "steam://rungameid/20");
  EXPECT_EQ(ok("game_launcher", {{"path", at("lib/steamapps/common/Nameless")}})["label"],
            "Nameless");
  EXPECT_TRUE(ok("game_launcher", {{"path", at("lib/steamapps/common/BadId")}}).is_null());
  EXPECT_TRUE(ok("game_launcher", {{"path", at("lib/steamapps/common/Plain")}}).is_null());
  // The library folder itself is no game. Finding no launcher is a null answer here, not an error.
  EXPECT_TRUE(ok("game_launcher", {{"path", at("lib/steamapps")}}).is_null());

  EXPECT_TRUE(ok("launch_game", {{"path", at("lib/steamapps/common/Half Game")}}).is_null());
  EXPECT_EQ(opener_->opened, (std::vector<std::string>{"steam://rungameid/10"}));
}

TEST_F(SteamLibrary, NoLauncherAndOpenerFailure) {
  fs::create_directories(at("games/Foo.app"));  // bundles have no meaning here
  // For the same folder launch_game reports an error while game_launcher, asked further down,
  // answers null.
  Answer none = call("launch_game", {{"path", at("games")}});
  ASSERT_EQ(none.kind, Answer::Kind::api_error);
  EXPECT_EQ(none.error.code, "game-no-launcher");
  EXPECT_EQ(none.error.detail, "");
  EXPECT_TRUE(ok("game_launcher", {{"path", at("games")}}).is_null());

  fs::create_directories(at("lib/steamapps/common/G"));
  manifest("appmanifest_7.acf", "\"appid\" \"7\" \"installdir\" \"g\"");
  // Set only now, so that the opener's failure meets a game that does have a launcher. Its message
  // comes through unchanged as the detail.
  opener_->fail_with = "no steam handler";
  Answer failed = call("launch_game", {{"path", at("lib/steamapps/common/G")}});
  ASSERT_EQ(failed.kind, Answer::Kind::api_error);
  EXPECT_EQ(failed.error.code, "err-generic");
  EXPECT_EQ(failed.error.detail, "no steam handler");
}

TEST(ManifestValue, FirstQuotedTextAfterTheKey) {
  using zelto_desktop_lib::browse::manifest_value;
  EXPECT_EQ(manifest_value(R"("appid" "5")", "appid"), "5");
  EXPECT_EQ(manifest_value(R"("appid" )", "appid"), std::nullopt);
  // A value counts only with its closing quote; an unfinished one is treated as absent, not cut at
  // the end of the text.
  EXPECT_EQ(manifest_value(R"("appid" "unterminated)", "appid"), std::nullopt);
  EXPECT_EQ(manifest_value(R"("name" "x")", "appid"), std::nullopt);
  // The next quoted text after `"a"` is `"b"`, a key inside the braces, and it is returned as the
  // value.
  EXPECT_EQ(manifest_value(R"("a" { "b" "1" } "b" "2")", "a"), "b");  // nesting ignored
}

}  // namespace
