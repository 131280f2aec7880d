// play() against the scripted stand-in library: what it is asked, in which order, and how
// each answer of the library ends the call.
#include "zelto_play/play.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

using zelto_play::play;
using zelto_play::PlayError;
using zelto_play::PlayRequest;
using zelto_play_test::read_file;
using zelto_play_test::TempDir;

// FAKE_MPV_DIR comes from the build as a string literal; the fake carries the file name that the
// real library has.
const std::string kFake = std::string(FAKE_MPV_DIR) + "/libmpv.so.2";

// Tests script the fake through environment variables and read back its log. SetUp clears the
// three script variables because a test that sets them does not unset them itself, and one left
// over would change the next test's answers.
class PlayWithFake : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dollar sign is there for the title option, where it must arrive doubled, while loadfile
    // must get the path unchanged.
    video = dir.write("a$b.mkv", "not really a video");
    subtitle = dir.write("a$b.srt", "1\n00:00:01,000 --> 00:00:02,000\nhi\n");
    log_path = dir / "mpv.log";
    ::setenv("FAKE_MPV_LOG", log_path.c_str(), 1);
    ::unsetenv("FAKE_MPV_VERSION");
    ::unsetenv("FAKE_MPV_FAIL");
    ::unsetenv("FAKE_MPV_EVENTS");
  }
  void TearDown() override { ::unsetenv("FAKE_MPV_LOG"); }

  // The calls the library saw, without the process facts logged at creation.
  std::vector<std::string> calls() const {
    // The dropped lines hold a process id, arguments and descriptors that vary from run to run and
    // would defeat an exact comparison.
    std::vector<std::string> out;
    std::istringstream in(read_file(log_path));
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("pid ") || line.starts_with("argv ") || line.starts_with("fds "))
        continue;
      out.push_back(line);
    }
    return out;
  }

  TempDir dir;
  std::string video, subtitle, log_path;
};

// The whole log is compared, so a new, missing or moved option fails here. No events are scripted,
// so the first wait already answers shutdown and the log ends with one wait and the destroy.
TEST_F(PlayWithFake, SetsTheOptionsInOrderAndLoadsTheFile) {
  ASSERT_TRUE(play(kFake, PlayRequest{video, std::nullopt, "cp949"}));
  const std::vector<std::string> expected = {
      "option config=no",
      "option idle=once",
      "option force-window=yes",
      "option osc=yes",
      "option input-default-bindings=yes",
      "option input-vo-keyboard=yes",
      "option keep-open=yes",
      "option ytdl=no",
      "option hwdec=auto-safe",
      "option audio-fallback-to-null=yes",
      "option sub-auto=fuzzy",
      "option autofit-larger=90%x90%",
      "option screenshot-directory=~~desktop/",
      "option title=a$$b.mkv — Zelto",
      "option sub-codepage=cp949",
      "initialize",
      "observe fullscreen 1 0",
      "command loadfile " + video,
      "wait -1",
      "destroy",
  };
  EXPECT_EQ(calls(), expected);
}

// Six events are scripted and the seventh wait brings the shutdown. Only the first "loaded" may
// add the subtitle. The "fullscreen" event reads "yes" and triggers the two window commands, while
// "windowed" reads "no" and triggers none. After "eof" the player keeps waiting until the
// shutdown.
TEST_F(PlayWithFake, AddsTheSubtitleOnceAndTurnsFullScreenIntoMaximised) {
  ::setenv("FAKE_MPV_EVENTS", "loaded,other,loaded,fullscreen,windowed,eof", 1);
  ASSERT_TRUE(play(kFake, PlayRequest{video, subtitle, std::nullopt}));
  const auto all = calls();
  // Without a codepage, 14 options, initialize, observe and loadfile fill indexes 0 to 16, so the
  // first wait is at 17. Adding an option to the player shifts this offset and the index checked
  // below.
  const std::vector<std::string> after_load(all.begin() + 17, all.end());
  const std::vector<std::string> expected = {
      "wait -1",
      "command sub-add " + subtitle + " select",
      "wait -1",
      "wait -1",
      "wait -1",
      "get fullscreen",
      "free",
      "command set fullscreen no",
      "command cycle window-maximized",
      "wait -1",
      "get fullscreen",
      "free",
      "wait -1",
      "wait -1",
      "destroy",
  };
  EXPECT_EQ(after_load, expected);
  EXPECT_EQ(all[16], "command loadfile " + video);
  // With no codepage in the request, the option must be absent altogether.
  for (const auto& line : all) EXPECT_NE(line, "option sub-codepage=cp949");
}

// Four calls fail here, two options, the observe and the subtitle command, and play() must still
// succeed.
TEST_F(PlayWithFake, ToleratedFailuresStillPlay) {
  ::setenv("FAKE_MPV_FAIL", "option:hwdec,option:title,observe,command:sub-add", 1);
  ::setenv("FAKE_MPV_EVENTS", "loaded", 1);
  EXPECT_TRUE(play(kFake, PlayRequest{video, subtitle, std::nullopt}));
  const auto all = calls();
  // This option is set right after hwdec, so finding it proves that the failed hwdec did not cut
  // the option list short.
  EXPECT_NE(std::find(all.begin(), all.end(), "option audio-fallback-to-null=yes"), all.end());
  EXPECT_EQ(all.back(), "destroy");
}

// One scripted run and its expected outcome. An empty version leaves the variable unset, which
// gives the fake's default; an empty fail or events string scripts nothing.
struct Failing {
  const char* version;
  const char* fail;
  const char* events;
  PlayError::Kind kind;
  std::string display;
  bool destroyed;  // the player had been created, so it must be destroyed
};

TEST_F(PlayWithFake, EachFailureEndsWithItsError) {
  // Versions are refused on both sides of the wanted major: 0x1006D splits into 1 and 0x6D, which
  // is 109, and 0x30000 into 3 and 0. Error -42 is the one for which the fake returns no text, so
  // the message must fall back to the bare number.
  const std::vector<Failing> cases = {
      {"0x1006D", "", "", PlayError::Kind::LibraryVersion,
       "영상 재생 라이브러리의 판이 맞지 않다 (API 1.109, 필요한 판 2.x)", false},
      {"0x30000", "", "", PlayError::Kind::LibraryVersion,
       "영상 재생 라이브러리의 판이 맞지 않다 (API 3.0, 필요한 판 2.x)", false},
      {"", "create", "", PlayError::Kind::Failed,
       "영상을 재생하지 못했다: mpv_create 가 핸들을 만들지 못했다", false},
      {"", "option:config", "", PlayError::Kind::Failed,
       "영상을 재생하지 못했다: 옵션 config=no: fake error -5", true},
      {"", "option:idle", "", PlayError::Kind::Failed,
       "영상을 재생하지 못했다: 옵션 idle=once: fake error -5", true},
      {"", "initialize", "", PlayError::Kind::Failed,
       "영상을 재생하지 못했다: mpv_initialize: fake error -1", true},
      {"", "command:loadfile", "", PlayError::Kind::Failed,
       "영상을 재생하지 못했다: loadfile: fake error -12", true},
      {"", "", "other,eof-error:-13", PlayError::Kind::Failed,
       "영상을 재생하지 못했다: fake error -13", true},
      {"", "", "eof-error:-42", PlayError::Kind::Failed, "영상을 재생하지 못했다: mpv error -42",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    // The fake appends to its log, so without this the previous case's "destroy" could be taken
    // for this one's.
    std::filesystem::remove(log_path);
    *c.version ? ::setenv("FAKE_MPV_VERSION", c.version, 1) : ::unsetenv("FAKE_MPV_VERSION");
    ::setenv("FAKE_MPV_FAIL", c.fail, 1);
    ::setenv("FAKE_MPV_EVENTS", c.events, 1);
    auto r = play(kFake, PlayRequest{video, std::nullopt, std::nullopt});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, c.kind);
    EXPECT_EQ(r.error().display(), c.display);
    // The failing cases here are library faults, with status 3, or playback faults, with status 4;
    // the refused requests are tested separately.
    EXPECT_EQ(r.error().exit_code(), c.kind == PlayError::Kind::Failed ? 4 : 3);
    const auto all = calls();
    // The destroy must also be the last call. After a version mismatch the fake has logged
    // nothing, and after a failed create it has logged only the process facts that calls() drops,
    // so neither shows a destroy.
    EXPECT_EQ(!all.empty() && all.back() == "destroy", c.destroyed);
  }
}

// The request cases use the working fake, so the request alone can be the cause; the library cases
// use a sound request. Here a folder given as the library counts as not found, whereas a file that
// cannot be loaded or lacks a function counts as broken.
TEST_F(PlayWithFake, RefusesRequestsAndLibrariesItCannotUse) {
  const std::string incomplete = std::string(FAKE_MPV_INCOMPLETE_DIR) + "/libmpv.so.2";
  const std::string not_elf = dir.write("libmpv.so.2", "text, not a library");
  struct Case {
    std::string library;
    PlayRequest request;
    std::string code;
    std::string display;
  };
  const std::vector<Case> cases = {
      {kFake,
       {dir / "a\xff.mkv", std::nullopt, std::nullopt},
       "play-bad-request",
       "재생 요청이 올바르지 않다: 파일 경로가 유니코드가 아니다"},
      {kFake,
       {std::string("/a\0b", 4), std::nullopt, std::nullopt},
       "play-bad-request",
       "재생 요청이 올바르지 않다: 파일 경로에 NUL 문자가 있다"},
      {kFake,
       {video, "/x\xfe.srt", std::nullopt},
       "play-bad-request",
       "재생 요청이 올바르지 않다: 자막 경로가 유니코드가 아니다"},
      {kFake,
       {video, std::nullopt, "CP949"},
       "play-bad-request",
       "재생 요청이 올바르지 않다: 자막 인코딩 \"CP949\" 는 허용하지 않는다"},
      {kFake,
       {video, std::nullopt, "a\"b\\"},
       "play-bad-request",
       "재생 요청이 올바르지 않다: 자막 인코딩 \"a\\\"b\\\\\" 는 허용하지 않는다"},
      {dir.path().string(),
       {video, std::nullopt, std::nullopt},
       "play-no-library",
       "영상 재생 라이브러리(libmpv)를 찾지 못했다"},
      {not_elf,
       {video, std::nullopt, std::nullopt},
       "play-library-broken",
       "영상 재생 라이브러리를 불러오지 못했다: dlopen failed"},
      {incomplete,
       {video, std::nullopt, std::nullopt},
       "play-library-broken",
       "영상 재생 라이브러리를 불러오지 못했다: mpv_observe_property: dlsym failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    auto r = play(c.library, c.request);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code(), c.code);
    EXPECT_EQ(r.error().display(), c.display);
  }
  // mpv_create writes the first log line, so a missing file shows that none of the cases got as
  // far as creating a player.
  EXPECT_FALSE(std::filesystem::exists(log_path)) << "no player was created";
}

}  // namespace
