// presets.json read over the defaults and written atomically, and the folder names of
// each language.
#include "zelto_desktop_lib/ai/preset_store.hpp"
#include "zelto_desktop_lib/presets/vars.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zelto_desktop_lib {
namespace {

namespace fs = std::filesystem;
using zelto_ai::presets::ScanFacts;

constexpr std::uint64_t kGiB = 1073741824;

class PresetVars : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelto-vars-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    facts_.root = "/home/me";
    // The defaults come from these drives: the target is expected on /media/Data and the library
    // on /.
    facts_.drives = {{"/", 500 * kGiB, 100 * kGiB, true}, {"/media/Data", 1, 900 * kGiB, true}};
  }
  void TearDown() override { fs::remove_all(dir_); }

  void store(const std::string& text) { std::ofstream(dir_ / "presets.json") << text; }
  std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
  ScanFacts facts_;
};

TEST_F(PresetVars, StoredOverDefaults) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file
    std::uint32_t idle;
    std::uint64_t min;
    std::optional<zelto_fsops::Path> target;
    std::optional<zelto_fsops::Path> library;
    bool images = false;
  };
  // These are the default folders. A case whose file is refused comes back to them, along with 90
  // days and 1 GiB.
  const zelto_fsops::Path target = "/media/Data/Zelto";
  const zelto_fsops::Path library = "/Zelto Library";
  // There are two grades of failure. A target that is null or on no drive is replaced alone, and
  // the stored 30 and 5 stay. A missing min_bytes, a wrong type, a repeated key or trailing text
  // drops the whole file, so even a valid idle_days of 30 goes back to 90. An unknown key such as
  // "extra" does no harm.
  const std::vector<Case> cases = {
      {"no file", nullptr, 90, kGiB, target, library},
      {"stored values",
       R"({"idle_days":30,"min_bytes":5,"target":"/media/Data/Old","library":"/srv/L",)"
       R"("loose_images_only":true,"extra":1})",
       30, 5, zelto_fsops::Path("/media/Data/Old"), zelto_fsops::Path("/srv/L"), true},
      {"null target", R"({"idle_days":30,"min_bytes":5,"target":null})", 30, 5, target, library},
      {"target on no drive", R"({"idle_days":30,"min_bytes":5,"target":"relative/x"})", 30, 5,
       target, library},
      {"without min_bytes", R"({"idle_days":30,"target":"/media/Data/Old"})", 90, kGiB, target,
       library},
      {"wrong type", R"({"idle_days":"30","min_bytes":5})", 90, kGiB, target, library},
      {"key twice", R"({"idle_days":30,"idle_days":31,"min_bytes":5})", 90, kGiB, target, library},
      {"trailing text", R"({"idle_days":30,"min_bytes":5} x)", 90, kGiB, target, library},
      {"not JSON", "idle_days = 30", 90, kGiB, target, library},
  };
  for (const auto& c : cases) {
    // The file of the previous case must go first, or it would be read by a case that stores none.
    fs::remove(dir_ / "presets.json");
    if (c.file != nullptr) store(c.file);
    const auto v = preset_vars(dir_, facts_, "en");
    EXPECT_EQ(v.idle_days, c.idle) << c.name;
    EXPECT_EQ(v.min_bytes, c.min) << c.name;
    EXPECT_EQ(v.target, c.target) << c.name;
    EXPECT_EQ(v.library, c.library) << c.name;
    EXPECT_EQ(v.loose_images_only, c.images) << c.name;
  }
  // A folder in the store's place is no store.
  fs::remove(dir_ / "presets.json");
  fs::create_directory(dir_ / "presets.json");
  EXPECT_EQ(preset_vars(dir_, facts_, "en").idle_days, 90U);
}

TEST_F(PresetVars, NamesOfTheLanguage) {
  // The names in the store must lose to those of the language: "Old" gives way to "Spiele", and
  // the shelf "x" is not merged in.
  store(R"({"idle_days":30,"min_bytes":5,"purpose_names":{"game":"Old"},"shelf_names":{"x":"y"}})");
  auto v = preset_vars(dir_, facts_, "de");
  EXPECT_EQ(v.purpose_names.size(), 10U);
  EXPECT_EQ(v.purpose_names.at("game"), "Spiele");
  EXPECT_EQ(v.shelf_names.size(), 9U);
  EXPECT_EQ(v.shelf_names.count("x"), 0U);
  EXPECT_EQ(v.shelf_names.at("images"), "Bilder");
  // Unknown or missing language: Korean.
  EXPECT_EQ(purpose_names_in("xx").at("work"), "업무");
  EXPECT_EQ(purpose_names_in(std::nullopt).at("work"), "업무");
  // A region suffix must not lead to the Korean fallback; "en-GB" is served as English.
  EXPECT_EQ(shelf_names_in("en-GB").at("programs"), "Installers");
}

TEST_F(PresetVars, SavedAtomicallyAndPrivately) {
  zelto_ai::Vars v;
  v.purpose_names = {{"music", "Musik"}, {"game", "Spiele"}};
  // Neither "new" nor "Zelto" exists yet, so save_vars has to create the whole path.
  const fs::path data = dir_ / "new" / "Zelto";
  ASSERT_TRUE(ai::save_vars(data, v).has_value());
  const std::string text = read(data / "presets.json");
  // The exact text fixes the member order, the two-space indent and the lack of a final newline.
  // The names come out sorted by key, "game" before "music", although they were given the other
  // way round.
  EXPECT_EQ(text,
            "{\n  \"idle_days\": 90,\n  \"min_bytes\": 1073741824,\n  \"target\": null,\n"
            "  \"library\": null,\n  \"purpose_names\": {\n    \"game\": \"Spiele\",\n"
            "    \"music\": \"Musik\"\n  },\n  \"loose_images_only\": false,\n"
            "  \"shelf_names\": {}\n}");
  struct stat st {};
  ASSERT_EQ(::stat((data / "presets.json").c_str(), &st), 0);
  // Only the owner may read the file or enter its folder, whatever the umask of the test run would
  // have allowed.
  EXPECT_EQ(st.st_mode & 0777, 0600U);
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700U);
  ASSERT_TRUE(ai::read_vars(data).has_value());
  EXPECT_EQ(ai::read_vars(data)->purpose_names.at("game"), "Spiele");

  // An unreadable store is kept aside before it is replaced.
  std::ofstream(data / "presets.json", std::ios::trunc) << "{broken";
  ASSERT_TRUE(ai::save_vars(data, v).has_value());
  EXPECT_EQ(read(data / "presets.json.bad"), "{broken");
  EXPECT_EQ(read(data / "presets.json"), text);
  // A good one is simply replaced.
  v.idle_days = 7;
  ASSERT_TRUE(ai::save_vars(data, v).has_value());
  // The copy still holds the broken text: replacing a good store must not overwrite what was kept
  // aside earlier.
  EXPECT_EQ(read(data / "presets.json.bad"), "{broken");
  EXPECT_EQ(ai::read_vars(data)->idle_days, 7U);
  // The whole folder is listed so that a temporary file left over from a write would be noticed.
  for (const auto& e : fs::directory_iterator(data)) {
    const auto name = e.path().filename().native();
    EXPECT_TRUE(name == "presets.json" || name == "presets.json.bad") << name;
  }

  // A path that is not UTF-8 cannot be stored; the file stays.
  v.target = "/media/\xff";
  // The byte 0xff cannot occur in UTF-8. The failure has to come before the old file is touched,
  // so the store must still be readable below.
  const auto r = ai::save_vars(data, v);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "path contains invalid UTF-8 characters");
  EXPECT_EQ(ai::read_vars(data)->idle_days, 7U);
}

}  // namespace
}  // namespace zelto_desktop_lib
