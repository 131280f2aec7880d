/*
 * Pins how the data folder is chosen from environment variables, and how the per-user fallback
 * under TMPDIR is created, tightened or refused. env_of turns a map into an Environment, so a test
 * picks the variables and the user id without touching the process environment. The table tests
 * compare returned paths, while the PrivateFallback tests run in a fresh temporary folder and also
 * look at what resolve left on disk or refused.
 */
#include "zelto_desktop_lib/core/data_dir.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using zelto_desktop_lib::data_dir::Environment;
using zelto_desktop_lib::data_dir::resolve;

// The map moves into the closure, so the Environment owns its variables. An absent name gives
// nullopt and one set to "" gives an empty string, which lets the cases tell unset from empty.
Environment env_of(std::map<std::string, std::string> vars, uid_t uid = ::getuid()) {
  return Environment{[vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
                       auto it = vars.find(std::string(name));
                       if (it == vars.end()) return std::nullopt;
                       return it->second;
                     },
                     uid};
}

TEST(DataDir, ChoosesByTheFirstUsableVariable) {
  struct Case {
    std::map<std::string, std::string> vars;
    const char* expected;
  };
  // The override is taken whole, even when relative, while the other variables get a suffix and
  // must be absolute. With XDG_DATA_HOME "x/data" and HOME "/home/me", the relative value is
  // passed over and HOME gives /home/me/.local/share/Zelto.
  const Case cases[] = {
      {{{"ZELTO_DATA_DIR", "/srv/z"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/home/me"}}, "/srv/z"},
      {{{"ZELTO_DATA_DIR", "relative/z"}, {"HOME", "/home/me"}}, "relative/z"},  // used as given
      {{{"ZELTO_DATA_DIR", "/iso\xff"}, {"HOME", "/home/me"}}, "/iso\xff"},  // bytes as they are
      {{{"ZELTO_DATA_DIR", ""}, {"HOME", "/home/me"}}, "/home/me/.local/share/Zelto"},
      {{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/me"}}, "/x/data/Zelto"},
      {{{"XDG_DATA_HOME", "x/data"}, {"HOME", "/home/me"}}, "/home/me/.local/share/Zelto"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/me"}}, "/home/me/.local/share/Zelto"},
      {{{"HOME", "/home/me"}}, "/home/me/.local/share/Zelto"},
      {{{"HOME", ""}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}, "/run/user/1000/Zelto"},
      {{{"HOME", "home"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}, "/run/user/1000/Zelto"},
  };
  for (const auto& c : cases) {
    auto dir = resolve(env_of(c.vars));
    ASSERT_TRUE(dir) << c.expected;
    EXPECT_EQ(dir->string(), c.expected);
  }
}

// Only an override in use turns the single-instance guard off.
TEST(DataDir, OverrideIsInUseOnlyWhenItNamesAFolder) {
  using zelto_desktop_lib::data_dir::override_of;
  EXPECT_EQ(override_of(env_of({{"ZELTO_DATA_DIR", "/iso\xff"}})), fs::path("/iso\xff"));
  EXPECT_FALSE(override_of(env_of({{"ZELTO_DATA_DIR", ""}})));
  EXPECT_FALSE(override_of(env_of({{"HOME", "/home/me"}})));
}

class PrivateFallback : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and tmp_ is
    // read from it afterwards.
    char tmpl[] = "/tmp/zelto-ddir-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    tmp_ = tmpl;
    expected_ = tmp_ / ("zelto-" + std::to_string(::getuid()));
  }
  void TearDown() override { fs::remove_all(tmp_); }
  // TMPDIR is the only variable set, so resolve finds nothing it prefers and reaches the fallback.
  Environment env() const { return env_of({{"TMPDIR", tmp_.string()}}); }

  fs::path tmp_;
  fs::path expected_;
};

TEST_F(PrivateFallback, CreatesAPerUserFolderWithMode0700) {
  auto dir = resolve(env());
  ASSERT_TRUE(dir) << dir.error();
  EXPECT_EQ(*dir, expected_);
  struct stat st {};
  // lstat does not follow links, so a link to a folder would fail the S_ISDIR check.
  ASSERT_EQ(::lstat(dir->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A second start finds it again.
  EXPECT_TRUE(resolve(env()));
}

TEST_F(PrivateFallback, TightensAnOpenFolderOfOurOwn) {
  ASSERT_EQ(::mkdir(expected_.c_str(), 0777), 0);
  // The umask cuts the mode given to mkdir (022 leaves 0755); chmod sets the full 0777.
  ASSERT_EQ(::chmod(expected_.c_str(), 0777), 0);
  ASSERT_TRUE(resolve(env()));
  struct stat st {};
  ASSERT_EQ(::stat(expected_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PrivateFallback, RefusesALinkAFileOrSomeoneElsesFolder) {
  fs::create_directory(tmp_ / "elsewhere");
  // The link leads to a real folder of our own, so a check that followed links would accept it.
  fs::create_directory_symlink(tmp_ / "elsewhere", expected_);
  auto linked = resolve(env());
  ASSERT_FALSE(linked);
  EXPECT_NE(linked.error().find("is not a folder"), std::string::npos) << linked.error();
  fs::remove(expected_);

  {
    std::FILE* f = std::fopen(expected_.c_str(), "w");
    std::fclose(f);
  }
  EXPECT_FALSE(resolve(env()));
  fs::remove(expected_);

  // The folder of the user we pretend to be belongs to us, not to them.
  const uid_t other = ::getuid() + 1;
  const fs::path theirs = tmp_ / ("zelto-" + std::to_string(other));
  // Mode 0700 is already right, which leaves the owner as the only reason to refuse.
  ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
  auto refused = resolve(env_of({{"TMPDIR", tmp_.string()}}, other));
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("belongs to another user"), std::string::npos) << refused.error();
}

}  // namespace
