/*
 * Exercises small helpers that other parts build on: header lookup, client names, session and
 * error state behind a lock, the choice of a cache entry to drop, free target paths, the watch
 * filter and path comparison. The tests are independent of one another, and most pass plain values
 * in and compare the answer. Two of them break a lock by throwing while it is held, and the target
 * tests use a real temporary directory.
 */
#include "zelto_desktop_lib/core/hooks.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/path_parts.hpp"
#include "zelto_desktop_lib/watch/filter.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using namespace zelto_desktop_lib;

TEST(Hooks, HeaderValueFoldsOnlyAsciiCaseAndTakesTheFirst) {
  const Headers h = {{"Accept", "*/*"},
                     {"User-Agent", "claude/1.0"},
                     {"user-agent", "second"},
                     {"MCP-Session-Id", "s1"},
                     {"X-Ä", "umlaut"}};
  // Two fields match this name, and the earlier one wins over "second".
  EXPECT_EQ(header_value(h, "user-agent"), "claude/1.0");
  EXPECT_EQ(header_value(h, "mcp-session-id"), "s1");
  EXPECT_EQ(header_value(h, "x-ä"), std::nullopt);  // non-ASCII letters compare unchanged
  EXPECT_EQ(header_value(h, "X-Ä"), "umlaut");
  // The whole name has to match; a prefix of "user-agent" finds nothing.
  EXPECT_EQ(header_value(h, "user-agen"), std::nullopt);
  EXPECT_EQ(header_value({}, "accept"), std::nullopt);
}

TEST(Hooks, ClientNameOfAUserAgent) {
  // The name ends at the first slash or space, so a version and a bracketed remark both fall away.
  // With nothing before the slash the result is an empty string.
  EXPECT_EQ(mcp::client_name_of("claude-code/1.2.3 (extra)"), "claude-code");
  EXPECT_EQ(mcp::client_name_of("Cursor (mac)"), "Cursor");
  EXPECT_EQ(mcp::client_name_of("plainname"), "plainname");
  EXPECT_EQ(mcp::client_name_of("/1.0"), "");
  EXPECT_EQ(mcp::client_name_of(""), "");
}

TEST(Hooks, SessionClientReadsTheStatesMap) {
  AppHandle app;
  auto state = std::make_shared<AppState>("/tmp/x");
  app.registry.manage(state);
  // The guard is a temporary that is released at the end of this statement, which leaves the map
  // free for the lookups below.
  state->mcp_sessions.lock()->emplace("s1", "claude");
  EXPECT_EQ(mcp::session_client(app, "s1"), "claude");
  EXPECT_EQ(mcp::session_client(app, "S1"), std::nullopt);
  // A thread that failed while holding the map leaves it unusable for this lookup.
  try {
    // The guard is destroyed while the exception unwinds, and that is what marks the map as
    // broken. "s1" is still in it, but the lookup answers with nothing and does not throw.
    auto l = state->mcp_sessions.lock();
    throw std::runtime_error("x");
  } catch (const std::exception&) {
  }
  EXPECT_EQ(mcp::session_client(app, "s1"), std::nullopt);
}

TEST(Hooks, SetErrorReplacesTheLastErrorEvenOnABrokenLock) {
  Guarded<mcp::ServerStatus> status;
  mcp::set_error(status, "token: denied");
  try {
    auto l = status.lock();
    throw std::runtime_error("x");
  } catch (const std::exception&) {
  }
  mcp::set_error(status, "Address already in use");
  // The second text has replaced "token: denied", so the failed holder in between did not block
  // the write.
  EXPECT_EQ(status.lock()->last_error, "Address already in use");
}

TEST(Hooks, OldestEntryPrefersNestedTrees) {
  const std::vector<cache::TreeTime> nested = {{"/a", 5}, {"/a/b", 9}, {"/c", 1}, {"/d", 7}};
  // "/a/b" lies inside "/a" and is chosen although its time 9 is the newest of the four; by time
  // alone "/c" with 1 would go.
  EXPECT_EQ(cache::oldest_entry(nested, {0, 1, 2, 3}), 1u);
  const std::vector<cache::TreeTime> flat = {{"/a", 5}, {"/c", 1}, {"/d", 7}, {"/e", 1}};
  EXPECT_EQ(cache::oldest_entry(flat, {0, 1, 2, 3}), 1u);
  EXPECT_EQ(cache::oldest_entry(flat, {3, 2, 1, 0}), 3u);  // ties go to the first listed
  // Equal roots are not nested in each other; "/ab" is not inside "/a".
  const std::vector<cache::TreeTime> same = {{"/a", 5}, {"/a", 2}, {"/ab", 1}, {"/z", 8}};
  // With nothing nested, the lowest time decides: "/ab" with 1, at index 2.
  EXPECT_EQ(cache::oldest_entry(same, {0, 1, 2, 3}), 2u);
  // Only candidates count as containers.
  EXPECT_EQ(cache::oldest_entry(nested, {1, 2, 3}), 2u);
  EXPECT_EQ(cache::oldest_entry(nested, {}), std::nullopt);
}

class FreeTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelto-free-XXXXXX";
    // A failed assertion here skips the test body, which would otherwise work on an empty path.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FreeTarget, AnythingOnDiskOrInThePlanTakesThePlace) {
  PlannedTargets planned;
  EXPECT_TRUE(is_free_target(dir_ / "new", planned));
  std::ofstream(dir_ / "file") << "x";
  EXPECT_FALSE(is_free_target(dir_ / "file", planned));
  // The link's target does not exist, so a check that follows links would call the name free. The
  // link itself occupies it.
  fs::create_symlink(dir_ / "missing", dir_ / "broken");
  EXPECT_FALSE(is_free_target(dir_ / "broken", planned));
  // Joining with an empty name adds a trailing slash; the planned path must still match the one
  // without it.
  planned.insert(dir_ / "new" / "");
  EXPECT_FALSE(is_free_target(dir_ / "new", planned));
  EXPECT_TRUE(is_free_target(dir_ / "New", planned));  // names are case-exact here
  // Metadata that cannot be read counts as free.
  EXPECT_TRUE(is_free_target(dir_ / "file" / "below", planned));
}

TEST(WatchFilter, IgnoredPaths) {
  watch::Filter f;
  // Own areas cover the folder and what lies below it, compared by whole components: "Zelto2" is
  // not inside "Zelto".
  f.own_areas = {"/home/me/.local/share/Zelto", "/tmp"};
  f.ignored_names.assign(watch::kIgnoredFolderNames.begin(), watch::kIgnoredFolderNames.end());
  f.holding_names = {"보관함", "Holding"};
  struct Case {
    const char* path;
    bool ignored;
  };
  // Case matters for some rules and not for others: ".GIT", ".TMP" and ".Zelto-Hold" are matched
  // in any case, "_dead-links" only as written. A temporary suffix has to end the name, so
  // "notes.tmp.txt" is kept.
  const Case cases[] = {
      {"/home/me/Project/.git/index", true},
      {"/home/me/Project/.GIT/index", true},
      {"/home/me/Report.TMP", true},
      {"/home/me/a", false},
      {"/home/me/notes.tmp.txt", false},
      {"/home/me/notes.txt", false},
      {"/home/me/.local/share/Zelto/settings.json", true},
      {"/home/me/.local/share/Zelto", true},
      {"/home/me/.local/share/Zelto2/x", false},
      {"/tmp/x", true},
      {"/data/.Zelto-Hold/a", true},
      {"/data/_dead-links/a", true},
      {"/data/_Dead-Links/a", false},
      {"/data/보관함/a", true},
      {"/data/holding/a", false},  // holding names are exact
      {"/data/System Volume Information/x", true},
      {"/data/.DS_Store", true},
      {"/data/~$report.docx", true},
      {"/data/.~lock.sheet.ods#", true},
      {"/data/movie.mkv.part", true},
      {"/data/file.crdownload", true},
      {"/data/.vimrc.swp", true},
      {"/data/$", false},
      {"/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const fs::path p(c.path);
    // The key must come from the same path, as the filter is given both forms.
    EXPECT_EQ(watch::is_ignored(f, p, path_key(p)), c.ignored) << c.path;
  }
}

TEST(PathParts, ComponentsAndWhiteSpace) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Doubled slashes, inner "." parts and a trailing slash do not count. A ".." is kept and not
  // resolved, and a leading "./" makes a difference.
  const Case cases[] = {
      {"/a//b/./c/", "/a/b/c", true}, {"/a/b", "a/b", false}, {"/a/B", "/a/b", false},
      {"/a/../b", "/b", false},       {"./a", "a", false},    {"/", "//", true},
      {"a/b", "a//b/", true},         {"/ab", "/a/b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_parts::same(c.a, c.b), c.same) << c.a << " " << c.b;
    // The hashing key agrees with the comparison.
    EXPECT_EQ(path_parts::same_key(c.a) == path_parts::same_key(c.b), c.same) << c.a << " " << c.b;
  }
  EXPECT_TRUE(path_parts::starts_with("/a/b", "/a/"));
  EXPECT_FALSE(path_parts::starts_with("/ab", "/a"));
  // Both ends lose Unicode white space, such as the no-break and the ideographic space, while the
  // blank between "x" and "y" stays.
  EXPECT_EQ(path_parts::trim_white_space(" \t\n\u00a0\u3000\u2028x y\u0085\u200a "), "x y");
  EXPECT_EQ(path_parts::trim_white_space("\u200bx"),
            "\u200bx");  // zero width space is not white space
  EXPECT_EQ(path_parts::trim_white_space("   "), "");
  // A byte that is not valid UTF-8 counts as content: trimming stops at it and leaves it
  // unchanged.
  EXPECT_EQ(path_parts::trim_white_space("\xff "), "\xff");
}

}  // namespace
