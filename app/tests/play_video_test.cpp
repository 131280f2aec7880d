// The playback command's parts that a session cannot reach: the code page table, the
// waiting thread's events, and a waiting thread that cannot be started.
#include "zelto_desktop_lib/play/play_video.hpp"
#include "browse_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

namespace {

using browse_test::RecordingEvents;
using zelto_desktop_lib::play::codepage_for;
using zelto_desktop_lib::play::start;

// A missing, empty or unknown language such as "xx" is treated like Korean and gives cp949; a
// known other language gives no code page. The region after "-" or "_" does not matter, and
// neither does case, as "DE" shows.
TEST(PlayVideo, CodePageByInterfaceLanguage) {
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
      {std::nullopt, "cp949"}, {"ko", "cp949"},      {"ko-KR", "cp949"},   {"ko_KR", "cp949"},
      {"xx", "cp949"},         {"", "cp949"},        {"en", std::nullopt}, {"en-US", std::nullopt},
      {"ja", std::nullopt},    {"zh", std::nullopt}, {"es", std::nullopt}, {"pt-BR", std::nullopt},
      {"fr", std::nullopt},    {"DE", std::nullopt},
  };
  for (const auto& [lang, codepage] : cases) {
    EXPECT_EQ(codepage_for(lang), codepage) << lang.value_or("<none>");
  }
}

// Runs the waiting thread's body on the caller, so that its event (or none) is there when
// start() returns.
void run_here(std::function<void()> body) {
  body();
}

TEST(PlayVideo, WaitingThreadReportsOnlyUnsuccessfulExits) {
  struct Case {
    std::string script;
    std::optional<int> code;
  };
  // In the last case $$ is the shell's own process number, so the shell kills itself. It then ends
  // by a signal and has no exit code to report, and no event is sent.
  const std::vector<Case> cases = {
      {"exit 0", std::nullopt}, {"exit 3", 3}, {"exit 255", 255}, {"kill -9 $$", std::nullopt}};
  for (const auto& c : cases) {
    auto events = std::make_shared<RecordingEvents>();
    // start() succeeds in all four cases: a player that ends badly is reported by the event, not
    // by the call that launched it.
    ASSERT_TRUE(start("/bin/sh", {"-c", c.script}, events, "/v/a b.mkv", run_here));
    if (!c.code) {
      EXPECT_TRUE(events->seen.empty()) << c.script;
      continue;
    }
    ASSERT_EQ(events->seen.size(), 1u) << c.script;
    EXPECT_EQ(events->seen[0].first, "play-ended");
    EXPECT_EQ(events->seen[0].second.dump(),
              R"({"path":"/v/a b.mkv","code":)" + std::to_string(*c.code) + "}");
  }
}

TEST(PlayVideo, DetachedThreadDeliversTheEvent) {
  auto events = std::make_shared<RecordingEvents>();
  ASSERT_TRUE(start("/bin/sh", {"-c", "exit 4"}, events, "/v.mkv"));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Without a fifth argument the waiting happens on a real thread, so the event may come at any
  // moment. The lock is held only for the look and not during the sleep, or the thread could
  // hardly add its event. The 30 seconds only bound a failing run.
  for (;;) {
    {
      std::lock_guard lock(events->mu);
      if (!events->seen.empty()) break;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), until);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(events->seen[0].second.dump(), R"({"path":"/v.mkv","code":4})");
}

TEST(PlayVideo, AThreadThatCannotStartLeavesNoPlayerBehind) {
  auto events = std::make_shared<RecordingEvents>();
  // Throws what std::thread itself throws when the system cannot start another thread.
  auto refuse = [](std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "thread");
  };
  // With no thread to wait for it, the sleeper would live on for up to 600 seconds unless start()
  // ends it.
  auto r = start("/bin/sleep", {"600"}, events, "/v.mkv", refuse);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, "err-generic");
  EXPECT_NE(r.error().detail.find("thread"), std::string::npos) << r.error().detail;
  // The sleeper was killed and reaped: this process has no child left.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  // ECHILD means that there is no child at all. For one still running waitpid would have returned
  // 0, and for one killed but not reaped its process number.
  EXPECT_EQ(errno, ECHILD);
  EXPECT_TRUE(events->seen.empty());
}

TEST(PlayVideo, AProgramThatCannotStartIsAGenericError) {
  auto events = std::make_shared<RecordingEvents>();
  auto r = start("/nonexistent/zelto", {"--play", "/v.mkv"}, events, "/v.mkv", run_here);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, "err-generic");
  EXPECT_FALSE(r.error().detail.empty());
}

}  // namespace
