/*
 * Checks how settings are written to and read from settings.json, using the real file in a fresh
 * temporary folder for each store test. Some tests save and compare bytes, modes or reloaded
 * values; others write raw text first and look at what load makes of it. Between them they fix the
 * repair rules: minutes are clamped, a bad port falls back to its default, and malformed text
 * gives defaults for everything. The last two tests work on a Settings value alone, without the
 * disk.
 */
#include "zelto_desktop_lib/core/settings.hpp"

#include <zelto_base/atomic_file.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using zelto_desktop_lib::settings::Settings;
namespace settings = zelto_desktop_lib::settings;

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/zelto-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write_file(const std::string& text) const {
    // The temporary stream is closed at the end of this statement, so a following load sees the
    // whole text.
    std::ofstream(dir_ / "settings.json", std::ios::binary) << text;
  }
  std::string read_file(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path dir_;
};

TEST_F(SettingsStore, SavedFileMatchesTheLayoutByteForByte) {
  Settings s;
  s.cache_minutes = 60;
  s.mcp_enabled = true;
  s.mcp_port = 4000;
  s.exclude = {"/Volumes/Media", "/home/me/사진"};
  s.network_ask = false;
  // Set to 0 on purpose: the expected text has "rev": 2, which shows that save writes the current
  // revision and not the caller's.
  s.rev = 0;
  ASSERT_TRUE(settings::save(dir_, s));
  const std::string expected =
      "{\n"
      "  \"cache_minutes\": 60,\n"
      "  \"tray\": true,\n"
      "  \"watch\": true,\n"
      "  \"mcp_enabled\": true,\n"
      "  \"mcp_port\": 4000,\n"
      "  \"exclude\": [\n"
      "    \"/Volumes/Media\",\n"
      "    \"/home/me/사진\"\n"
      "  ],\n"
      "  \"network_ask\": false,\n"
      "  \"rev\": 2\n"
      "}";
  EXPECT_EQ(read_file(dir_ / "settings.json"), expected);
  // Written with revision 2, the 60 minutes stay 60 when read back.
  Settings back = settings::load(dir_);
  // The caller's copy still has revision 0, so it is raised before comparing; every other member
  // must match as it is.
  s.rev = 2;
  EXPECT_EQ(back, s);
  // Saving what was just loaded must give the same bytes, so repeated load and save cycles do not
  // change the file.
  ASSERT_TRUE(settings::save(dir_, back));
  EXPECT_EQ(read_file(dir_ / "settings.json"), expected);
}

TEST_F(SettingsStore, DefaultsMakeTenLines) {
  ASSERT_TRUE(settings::save(dir_, Settings{}));
  const std::string text = read_file(dir_ / "settings.json");
  // Ten lines have nine newlines because the text ends at the closing brace without one.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
  EXPECT_NE(text.find("  \"exclude\": [],\n"), std::string::npos);
  EXPECT_EQ(text.back(), '}');
}

TEST_F(SettingsStore, LoadNormalisesOrFallsBack) {
  struct Case {
    const char* file;
    std::uint32_t minutes;
    std::uint16_t port;
    bool tray;
  };
  // Minutes out of range are clamped to 1..10080, so 20000 gives 10080, but a port below 1024 is
  // replaced by 39300 and not raised to 1024. The malformed rows carry "tray":false where they
  // can: getting true back shows that the whole file was dropped, not just the bad member. 20000
  // still fits the 32-bit field and is clamped, while 4294967296 does not fit and is malformed.
  const Case cases[] = {
      {R"({"cache_minutes":60})", 1440, 39300, true},  // revision 0 meant 60 by default
      {R"({"cache_minutes":60,"rev":1})", 1440, 39300, true},
      {R"({"cache_minutes":60,"rev":2})", 60, 39300, true},
      {R"({"cache_minutes":0,"rev":2})", 1, 39300, true},
      {R"({"cache_minutes":0})", 1, 39300, true},
      {R"({"cache_minutes":20000})", 10080, 39300, true},
      {R"({"cache_minutes":10080,"tray":false})", 10080, 39300, false},
      {R"({"mcp_port":80})", 1440, 39300, true},
      {R"({"mcp_port":1023})", 1440, 39300, true},
      {R"({"mcp_port":1024})", 1440, 1024, true},
      {R"({"tray":false,"other":[1,2]})", 1440, 39300, false},  // unknown members are ignored
      {" \n{\"tray\":false}\n ", 1440, 39300, false},
      // Each of these makes the whole file count as malformed.
      {R"({"cache_minutes":-5,"tray":false})", 1440, 39300, true},
      {R"({"mcp_port":65536,"tray":false})", 1440, 39300, true},
      {R"({"cache_minutes":4294967296,"tray":false})", 1440, 39300, true},
      {R"({"cache_minutes":5.5,"tray":false})", 1440, 39300, true},
      {R"({"tray":null})", 1440, 39300, true},
      {R"({"tray":false,"tray":false})", 1440, 39300, true},
      {R"({"exclude":["/a",3],"tray":false})", 1440, 39300, true},
      {R"({"tray":false} {})", 1440, 39300, true},
      {R"([{"tray":false}])", 1440, 39300, true},
      {R"({"tray":false)", 1440, 39300, true},
      {"", 1440, 39300, true},
  };
  for (const auto& c : cases) {
    write_file(c.file);
    const Settings s = settings::load(dir_);
    EXPECT_EQ(s.cache_minutes, c.minutes) << c.file;
    EXPECT_EQ(s.mcp_port, c.port) << c.file;
    EXPECT_EQ(s.tray, c.tray) << c.file;
    EXPECT_EQ(s.rev, 2u) << c.file;
  }
}

// Here even the folder does not exist, and load still gives defaults and no error.
TEST_F(SettingsStore, MissingFileGivesDefaults) {
  EXPECT_EQ(settings::load(dir_ / "nowhere"), Settings{});
}

TEST_F(SettingsStore, SaveClampsButKeepsSixty) {
  struct Case {
    std::uint32_t in, out;
  };
  // 60 stays 60 because only files of an older revision have that value replaced on load, and save
  // marks the file as revision 2. The last row is the largest 32-bit value.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{60, 60}, Case{10080, 10080}, Case{10081, 10080},
                       Case{4294967295u, 10080}}) {
    Settings s;
    s.cache_minutes = c.in;
    s.mcp_port = 80;
    auto saved = settings::save(dir_, s);
    ASSERT_TRUE(saved);
    // save returns the settings as stored, so the caller learns the clamped value without loading
    // again.
    EXPECT_EQ(saved->cache_minutes, c.out) << c.in;
    EXPECT_EQ(saved->mcp_port, 39300);
    EXPECT_EQ(settings::load(dir_).cache_minutes, c.out) << c.in;
  }
}

TEST_F(SettingsStore, UnreadableFileIsMovedAsideBeforeTheSave) {
  write_file("{\"cache_minutes\": ");
  EXPECT_EQ(settings::load(dir_), Settings{});
  EXPECT_EQ(read_file(dir_ / "settings.json"), "{\"cache_minutes\": ");  // load leaves it alone
  Settings s;
  s.cache_minutes = 5;
  // The broken text must be moved to settings.json.bad before the new file takes its name, or the
  // user's old content would be lost.
  ASSERT_TRUE(settings::save(dir_, s));
  EXPECT_EQ(read_file(dir_ / "settings.json.bad"), "{\"cache_minutes\": ");
  EXPECT_EQ(settings::load(dir_).cache_minutes, 5u);
  // A readable file is simply replaced; the older .bad stays as it was.
  s.cache_minutes = 6;
  ASSERT_TRUE(settings::save(dir_, s));
  EXPECT_EQ(read_file(dir_ / "settings.json.bad"), "{\"cache_minutes\": ");
}

TEST_F(SettingsStore, SaveCreatesPrivateFolders) {
  const fs::path nested = dir_ / "a" / "b";
  ASSERT_TRUE(settings::save(nested, Settings{}));
  struct stat st {};
  ASSERT_EQ(::stat(nested.c_str(), &st), 0);
  // The mask drops the file type bits. Folders made by save are open to the owner only, and the
  // file below is readable and writable by the owner only.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((nested / "settings.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsStore, SaveFailsWhenTheFolderCannotBeMade) {
  write_file("x");
  // The parent of the wanted folder is a regular file, so no folder can be created under it and
  // save must report failure.
  auto r = settings::save(dir_ / "settings.json" / "sub", Settings{});
  EXPECT_FALSE(r);
}

TEST(Settings, ExcludeUnderGivesOnlyEntriesStrictlyInside) {
  Settings s;
  s.exclude = {"/Volumes/Media",   "/Volumes/Media/Old",   "/Volumes",
               "/volumes/media/x", "/Volumes/Media//New/", "/Volumes/MediaX"};
  // Left out are the folder itself, its parent, the path in other letter case, and
  // "/Volumes/MediaX", which only shares the leading text. The entry with a doubled slash matches
  // and is returned as it was spelled.
  EXPECT_EQ(s.exclude_under("/Volumes/Media"),
            (std::vector<std::string>{"/Volumes/Media/Old", "/Volumes/Media//New/"}));
  // A trailing slash on the argument makes no difference.
  EXPECT_EQ(s.exclude_under("/Volumes/Media/"),
            (std::vector<std::string>{"/Volumes/Media/Old", "/Volumes/Media//New/"}));
}

TEST(Settings, ViewLeavesOutTheMcpMembers) {
  Settings s;
  s.exclude = {"/x"};
  // cache_entries is the 3 passed to view_of and not a stored setting. The MCP members and rev do
  // not appear.
  EXPECT_EQ(
      zelto_base::record::compact(settings::view_of(s, 3).to_json()),
      R"({"cache_minutes":1440,"cache_entries":3,"tray":true,"watch":true,"exclude":["/x"],"network_ask":true})");
}

}  // namespace
