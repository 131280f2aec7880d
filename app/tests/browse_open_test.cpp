// Opening and revealing: preconditions, what reaches the opener, and the editor URL.
#include "browse_fixture.hpp"

#include <sys/stat.h>

namespace {

using namespace browse_test;
using zelto_desktop_lib::browse::vscode_url;

class OpenCommands : public BrowseFixture {};

// Each case must come back as an api_error whose detail is the very string that was sent. The last
// case sends `./missing/../x`, so a detail holding a cleaned-up or resolved path would fail the
// comparison.
TEST_F(OpenCommands, PreconditionsRefuseWithThePathAsSent) {
  write(at("file.txt"), "x");
  // Nothing creates `gone`, so the link itself exists while following it finds nothing. Commands
  // have to judge the target, not the link.
  fs::create_symlink(at("gone"), at("dangling"));
  struct Case {
    std::string command;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"open_file", at("missing")},        {"open_file", at("dangling")},
      {"open_folder", at("file.txt")},     {"open_folder", at("dangling")},
      {"reveal_file", at("missing")},      {"reveal_file", at("dangling")},
      {"open_in_vscode", at("file.txt")},  {"open_in_vscode", at("dangling")},
      {"open_file", at("./missing/../x")},
  };
  for (const auto& c : cases) {
    Answer a = call(c.command, {{"path", c.path}});
    ASSERT_EQ(a.kind, Answer::Kind::api_error) << c.command << " " << c.path;
    EXPECT_EQ(a.error.code, "issue-source-missing");
    EXPECT_EQ(a.error.detail, c.path);
  }
  // open_in_vscode also goes through `opened`, so these two empty lists cover all four commands: a
  // refusal comes before the opener is called, not after.
  EXPECT_TRUE(opener_->opened.empty());
  EXPECT_TRUE(opener_->revealed.empty());
}

TEST_F(OpenCommands, OpenersReceiveFileUrisAndResolvedPaths) {
  // The name holds a space and a `#`. Left raw in a URI, the `#` would start a fragment and cut
  // the name to `photo`, so it has to arrive as %23.
  write(at("a b/photo#1.jpg"), "x");
  fs::create_symlink(at("a b/photo#1.jpg"), at("link.jpg"));
  // The root goes in unescaped, so the expected URIs match only while the fixture's path has no
  // character that needs percent-encoding.
  const std::string base = "file://" + root_.string();

  EXPECT_TRUE(ok("open_file", {{"path", at("a b/photo#1.jpg")}}).is_null());
  EXPECT_TRUE(ok("open_file", {{"path", at("a b")}}).is_null());  // a folder exists too
  EXPECT_TRUE(ok("open_folder", {{"path", at("a b")}}).is_null());
  // Revealing hands over a plain path rather than a URI, with the link already followed:
  // `link.jpg` arrives as the photo it points to.
  EXPECT_TRUE(ok("reveal_file", {{"path", at("link.jpg")}}).is_null());
  EXPECT_EQ(opener_->opened, (std::vector<std::string>{base + "/a%20b/photo%231.jpg",
                                                       base + "/a%20b", base + "/a%20b"}));
  EXPECT_EQ(opener_->revealed, (std::vector<std::string>{at("a b/photo#1.jpg")}));
}

TEST_F(OpenCommands, OnlyWhatWouldRunIsRevealed) {
  // The explicit length 7 counts one byte, the three letters and three more bytes. The literal is
  // split after `\x7f` because a hex escape takes every hex digit that follows, and the E of ELF
  // is one.
  const std::string elf = std::string(
                              "\x7f"
                              "ELF\x02\x01\x01",
                              7) +
                          std::string(100, '\0');
  // `revealed` says which opener list the file must land in when open_file is called: true expects
  // the plain path in `revealed`, false a file URI in `opened`.
  struct Case {
    const char* name;
    std::string content;
    unsigned mode;
    bool revealed;
  };
  const Case cases[] = {
      {"tool.sh", "#!/bin/sh\necho hi\n", 0755, true},
      {"elf", elf, 0755, true},
      {"elf-no-x", elf, 0644, true},  // a program all the same
      {"app.Desktop", "[Desktop Entry]\nExec=rm -rf /\n", 0644, true},
      // Execute bits on documents, as on FAT, exFAT and NTFS drives.
      {"notes.txt", "shopping list\n", 0755, false},
      {"photo.png", "\x89PNG\r\n\x1a\n", 0755, false},
      {"plain.sh", "#!/bin/sh\necho hi\n", 0644, false},  // not run without an execute bit
      {"empty", "", 0755, false},
  };
  // Both lists are filled in the order of `cases`, and the calls below run in that same order, so
  // whole lists can be compared, including that nothing lands in both.
  std::vector<std::string> revealed, opened;
  for (const auto& c : cases) {
    write(at(c.name), c.content);
    ::chmod(at(c.name).c_str(), c.mode);
    (c.revealed ? revealed : opened).push_back(c.revealed ? at(c.name) : "file://" + at(c.name));
  }
  // A harmless name that leads to a launcher is the launcher.
  fs::create_symlink(at("app.Desktop"), at("readme.txt"));
  // open_file on `readme.txt` must yield the link's target, so `app.Desktop` stands twice at the
  // end of the list: once for its own case and once for the link.
  revealed.push_back(at("app.Desktop"));
  for (const auto& c : cases) {
    EXPECT_TRUE(ok("open_file", {{"path", at(c.name)}}).is_null()) << c.name;
  }
  EXPECT_TRUE(ok("open_file", {{"path", at("readme.txt")}}).is_null());
  EXPECT_EQ(opener_->revealed, revealed);
  EXPECT_EQ(opener_->opened, opened);
}

TEST_F(OpenCommands, PathsWithANulByteAreRefusedBeforeAnyUse) {
  // The file makes `<root>/plain` a real folder, so a path cut at the NUL would find something
  // instead of failing as missing.
  write(at("plain/file.txt"), "x");
  // The system would read only "<root>/plain" of it.
  const std::string cut = at("plain") + std::string("\0/../../../etc", 14);
  // `extra` holds the arguments a command takes beside the path, such as `size` for image_thumb,
  // so that the NUL byte is what gets refused and not a missing argument.
  struct Case {
    const char* command;
    nlohmann::ordered_json extra;
  };
  const Case cases[] = {
      {"open_file", {}},    {"open_folder", {}},
      {"reveal_file", {}},  {"open_in_vscode", {}},
      {"list_folder", {}},  {"list_media", {{"kind", "image"}}},
      {"inspect_file", {}}, {"game_launcher", {}},
      {"launch_game", {}},  {"image_thumb", {{"size", 64}}},
      {"read_text", {}},    {"video_subtitles", {}},
  };
  for (const auto& c : cases) {
    nlohmann::ordered_json args = {{"path", cut}};
    for (const auto& [k, v] : c.extra.items()) args[k] = v;
    Answer a = call(c.command, args);
    ASSERT_EQ(a.kind, Answer::Kind::api_error) << c.command;
    EXPECT_EQ(a.error.code, "err-generic") << c.command;
    EXPECT_EQ(a.error.detail, "`path` holds a path with a NUL byte") << c.command;
  }
  EXPECT_TRUE(opener_->opened.empty());
  EXPECT_TRUE(opener_->revealed.empty());
  // None of the twelve refused calls may leave behind a grant that covers the file below the
  // shorter path.
  EXPECT_FALSE(grants_->allows(at("plain/file.txt")));
  // Granting itself never resolves the shorter path either.
  EXPECT_FALSE(grants_->grant_tree(cut));
  // Asked again because the false from grant_tree does not by itself show that nothing was
  // recorded.
  EXPECT_FALSE(grants_->allows(at("plain/file.txt")));
}

TEST_F(OpenCommands, OpenerFailureIsGeneric) {
  fs::create_directories(at("dir"));
  opener_->fail_with = "no handler for vscode";
  Answer a = call("open_in_vscode", {{"path", at("dir")}});
  ASSERT_EQ(a.kind, Answer::Kind::api_error);
  EXPECT_EQ(a.error.code, "err-generic");
  EXPECT_EQ(a.error.detail, "no handler for vscode");
  // The URL is in `opened` although the call failed, which shows that the failure came from the
  // opener itself and not from an earlier check.
  EXPECT_EQ(opener_->opened.back(), vscode_url(at("dir")));
}

TEST(VscodeUrl, PercentEncodesByteByByte) {
  EXPECT_EQ(vscode_url("/tmp/a b#c"), "vscode://file/tmp/a%20b%23c");
  EXPECT_EQ(vscode_url("/Users/me/My Project"), "vscode://file/Users/me/My%20Project");
  // 홈 is the three UTF-8 bytes ED 99 88, and each gets its own escape.
  EXPECT_EQ(vscode_url("/홈/x"), "vscode://file/%ED%99%88/x");
  // Two leading slashes shrink to one and the backslash turns into a slash. `-._~:` stay as they
  // are, while `%` and `?` are escaped.
  EXPECT_EQ(vscode_url("//a\\b/-._~:%?"), "vscode://file/a/b/-._~:%25%3F");
  // FF is not valid UTF-8, so it is first replaced by U+FFFD, whose bytes EF BF BD are then
  // escaped.
  EXPECT_EQ(vscode_url("/bad\xFF"), "vscode://file/bad%EF%BF%BD");
}

}  // namespace
