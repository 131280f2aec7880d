// Opening and revealing: preconditions, what reaches the opener, and the editor URL.
#include "browse_fixture.hpp"

#include <sys/stat.h>

namespace {

using namespace browse_test;
using zelto_desktop_lib::browse::vscode_url;

class OpenCommands : public BrowseFixture {};

TEST_F(OpenCommands, PreconditionsRefuseWithThePathAsSent) {
  write(at("file.txt"), "x");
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
  EXPECT_TRUE(opener_->opened.empty());
  EXPECT_TRUE(opener_->revealed.empty());
}

TEST_F(OpenCommands, OpenersReceiveFileUrisAndResolvedPaths) {
  write(at("a b/photo#1.jpg"), "x");
  fs::create_symlink(at("a b/photo#1.jpg"), at("link.jpg"));
  const std::string base = "file://" + root_.string();

  EXPECT_TRUE(ok("open_file", {{"path", at("a b/photo#1.jpg")}}).is_null());
  EXPECT_TRUE(ok("open_file", {{"path", at("a b")}}).is_null());  // a folder exists too
  EXPECT_TRUE(ok("open_folder", {{"path", at("a b")}}).is_null());
  EXPECT_TRUE(ok("reveal_file", {{"path", at("link.jpg")}}).is_null());
  EXPECT_EQ(opener_->opened, (std::vector<std::string>{base + "/a%20b/photo%231.jpg",
                                                       base + "/a%20b", base + "/a%20b"}));
  EXPECT_EQ(opener_->revealed, (std::vector<std::string>{at("a b/photo#1.jpg")}));
}

TEST_F(OpenCommands, ProgramsAndLaunchersAreRevealedNotRun) {
  write(at("tool.sh"), "#!/bin/sh\necho hi\n");
  ::chmod(at("tool.sh").c_str(), 0755);
  write(at("elf"), std::string("\x7f"
                               "ELF\x02\x01\x01",
                               7) +
                       std::string(100, '\0'));
  ::chmod(at("elf").c_str(), 0755);
  write(at("app.Desktop"), "[Desktop Entry]\nExec=rm -rf /\n");
  // An execute bit on a picture (as on FAT mounts) does not make it a program.
  write(at("photo.png"), "\x89PNG\r\n\x1a\n");
  ::chmod(at("photo.png").c_str(), 0755);
  for (const auto& name : {"tool.sh", "elf", "app.Desktop", "photo.png"}) {
    EXPECT_TRUE(ok("open_file", {{"path", at(name)}}).is_null()) << name;
  }
  EXPECT_EQ(opener_->revealed,
            (std::vector<std::string>{at("tool.sh"), at("elf"), at("app.Desktop")}));
  EXPECT_EQ(opener_->opened, (std::vector<std::string>{"file://" + at("photo.png")}));
}

TEST_F(OpenCommands, OpenerFailureIsGeneric) {
  fs::create_directories(at("dir"));
  opener_->fail_with = "no handler for vscode";
  Answer a = call("open_in_vscode", {{"path", at("dir")}});
  ASSERT_EQ(a.kind, Answer::Kind::api_error);
  EXPECT_EQ(a.error.code, "err-generic");
  EXPECT_EQ(a.error.detail, "no handler for vscode");
  EXPECT_EQ(opener_->opened.back(), vscode_url(at("dir")));
}

TEST(VscodeUrl, PercentEncodesByteByByte) {
  EXPECT_EQ(vscode_url("/tmp/a b#c"), "vscode://file/tmp/a%20b%23c");
  EXPECT_EQ(vscode_url("/Users/me/My Project"), "vscode://file/Users/me/My%20Project");
  EXPECT_EQ(vscode_url("/홈/x"), "vscode://file/%ED%99%88/x");
  EXPECT_EQ(vscode_url("//a\\b/-._~:%?"), "vscode://file/a/b/-._~:%25%3F");
  EXPECT_EQ(vscode_url("/bad\xFF"), "vscode://file/bad%EF%BF%BD");
}

}  // namespace
