// Where the player looks for libmpv: beside the executable, in its "mpv" folder, then
// where ZELTO_LIBMPV points, and nowhere else.
#include "temp_dir.hpp"
#include "zelto_play/helper.hpp"
#include "zelto_play/play.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using zelto_play::find_library;
using zelto_play_test::TempDir;

// The variable belongs to the whole process; unsetting it in a destructor also covers a test that
// ends early.
struct EnvGuard {
  ~EnvGuard() { ::unsetenv("ZELTO_LIBMPV"); }
};

// All candidates exist at the start and are deleted from the highest rank down, so each deletion
// exposes the next one. The files hold just "x", so the search has to settle on a path without
// loading the library.
TEST(FindLibrary, CandidatesInOrder) {
  EnvGuard guard;
  TempDir exe, other;
  std::filesystem::create_directories(exe.path() / "mpv");
  std::filesystem::create_directories(other.path() / "lib");
  const auto beside = exe.write("libmpv.so.2", "x");
  const auto in_folder = exe.write("mpv/libmpv.so.2", "x");
  const auto named_file = other.write("custom.so", "x");
  const auto in_named_folder = other.write("lib/libmpv.so.2", "x");

  ::setenv("ZELTO_LIBMPV", named_file.c_str(), 1);
  EXPECT_EQ(find_library(exe.path()), beside) << "beside the executable wins";
  std::filesystem::remove(beside);
  EXPECT_EQ(find_library(exe.path()), in_folder);
  std::filesystem::remove(in_folder);
  EXPECT_EQ(find_library(exe.path()), named_file);
  ::setenv("ZELTO_LIBMPV", (other / "lib").c_str(), 1);
  EXPECT_EQ(find_library(exe.path()), in_named_folder) << "a folder names its libmpv.so.2";

  // A relative or empty value, a folder without the library, a missing file: nothing.
  std::filesystem::current_path(other.path());
  // The working directory is `other`, where lib/libmpv.so.2 does exist. A nullopt for the two
  // relative values therefore shows that they are refused, not that nothing was found.
  for (const char* v : {"lib/libmpv.so.2", "lib", "", "/nonexistent/libmpv.so.2"}) {
    ::setenv("ZELTO_LIBMPV", v, 1);
    EXPECT_EQ(find_library(exe.path()), std::nullopt) << v;
  }
  ::setenv("ZELTO_LIBMPV", exe.path().c_str(), 1);
  // By now both copies under exe are gone, so this absolute folder exists but holds no library.
  EXPECT_EQ(find_library(exe.path()), std::nullopt);
  ::unsetenv("ZELTO_LIBMPV");
  EXPECT_EQ(find_library(exe.path()), std::nullopt) << "no system-wide search";
  // The working directory is shared by the whole process, so it must not stay inside this test's
  // folder for the tests that follow.
  std::filesystem::current_path("/");
}

// A folder that bears the library's name must not end the search: the candidate in mpv/ is still
// found. The result is the path of the link, not of its target, and the link stops counting once
// its target is removed.
TEST(FindLibrary, OnlyRegularFilesFollowingLinks) {
  EnvGuard guard;
  TempDir exe;
  std::filesystem::create_directories(exe.path() / "libmpv.so.2");  // a folder, not a library
  const auto real = exe.write("real.so", "x");
  std::filesystem::create_directories(exe.path() / "mpv");
  std::filesystem::create_symlink(real, exe.path() / "mpv" / "libmpv.so.2");
  EXPECT_EQ(find_library(exe.path()), exe.path() / "mpv" / "libmpv.so.2");
  std::filesystem::remove(real);
  EXPECT_EQ(find_library(exe.path()), std::nullopt) << "a dangling link";
}

TEST(HelperArgs, BuildsTheCommandLineOfTheHelper) {
  using zelto_play::helper::helper_args;
  using V = std::vector<std::string>;
  // The pairs keep a fixed order, --play, --sub, --codepage, and an absent value drops its flag as
  // well.
  EXPECT_EQ(helper_args("/v.mkv", std::nullopt, std::nullopt), (V{"--play", "/v.mkv"}));
  EXPECT_EQ(helper_args("/v.mkv", "/v.srt", std::nullopt),
            (V{"--play", "/v.mkv", "--sub", "/v.srt"}));
  EXPECT_EQ(helper_args("/v.mkv", std::nullopt, "cp949"),
            (V{"--play", "/v.mkv", "--codepage", "cp949"}));
  EXPECT_EQ(helper_args("/v.mkv", "/v.srt", "cp949"),
            (V{"--play", "/v.mkv", "--sub", "/v.srt", "--codepage", "cp949"}));
  // The bytes FF and C0 never occur in valid UTF-8. One such path voids the whole command line
  // instead of just its own pair.
  EXPECT_EQ(helper_args("/v\xff.mkv", std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(helper_args("/v.mkv", "/s\xc0.srt", std::nullopt), std::nullopt);
}

}  // namespace
