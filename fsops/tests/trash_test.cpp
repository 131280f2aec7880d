#include "zelto_fsops/trash.hpp"

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using zelto_fsops::ErrorKind;
using zelto_fsops::testing::TempDir;
using zelto_fsops::testing::write_file;
using zelto_fsops::trash::to_trash;
using zelto_platform::trash::MemoryTrash;
namespace fs = std::filesystem;

TEST(Trash, RefusesBeforeTouchingAnything) {
  TempDir t;
  fs::create_directories(t / "bin");
  MemoryTrash bin((t / "bin").native());
  struct Case {
    const char* path;
    const char* text;
  };
  const Case cases[] = {
      {"relative/item", "절대 경로가 아니다"},
      {"/tmp/a/../b", "경로에 .. 이 있다"},
      {"/", "너무 위쪽 경로다"},
      {"/home", "너무 위쪽 경로다"},
      {"//home/./", "너무 위쪽 경로다"},
  };
  for (const auto& c : cases) {
    auto r = to_trash(c.path, bin);
    ASSERT_FALSE(r) << c.path;
    EXPECT_EQ(r.error().message, c.text) << c.path;
  }
  // Missing: the system's not-found error, and the Trash is not asked.
  auto missing = to_trash(t / "nothing", bin);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ENOENT);
  EXPECT_TRUE(bin.sent().empty());
}

TEST(Trash, SendsLinksThemselvesUnderTheRealParent) {
  TempDir t;
  fs::create_directories(t / "bin");
  write_file(t / "real/target.txt", "kept");
  fs::create_symlink(t / "real/target.txt", t / "real/link");
  fs::create_directory_symlink(t / "real", t / "via");
  write_file(t / "real/say \"hi\" \\ there", "odd name");
  MemoryTrash bin((t / "bin").native());
  ASSERT_TRUE(to_trash(t / "via/link", bin));
  ASSERT_TRUE(to_trash(t / "via/say \"hi\" \\ there", bin));
  const fs::path real = fs::canonical(t.path()) / "real";
  EXPECT_EQ(bin.sent(), (std::vector<std::string>{(real / "link").native(),
                                                  (real / "say \"hi\" \\ there").native()}));
  EXPECT_TRUE(fs::exists(t / "real/target.txt"));
  EXPECT_TRUE(fs::is_symlink(t / "bin/0"));
}

TEST(Trash, FailureKeepsTheItemAndNamesTheFacility) {
  TempDir t;
  fs::create_directories(t / "bin");
  write_file(t / "a/x", "1");
  write_file(t / "b/x", "2");
  MemoryTrash bin((t / "bin").native());
  const fs::path real = fs::canonical(t.path());
  bin.fail_on((real / "a").native(), "no trash on this volume");
  bin.interrupt_on((real / "b").native());
  auto failed = to_trash(t / "a", bin);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ErrorKind::other);
  EXPECT_EQ(failed.error().message, "Error during a `trash` operation: no trash on this volume");
  auto stopped = to_trash(t / "b", bin);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind, ErrorKind::interrupted);
  EXPECT_TRUE(fs::exists(t / "a/x"));
  EXPECT_TRUE(fs::exists(t / "b/x"));
}

}  // namespace
