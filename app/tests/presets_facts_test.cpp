// The facts of a scan for presets and the assistant: folders, drives, and which loose files
// of the scanned folder may be tidied.
#include "ai_view_fixture.hpp"

#include "zelto_desktop_lib/presets/facts.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zelto_desktop_lib::ai_test {
namespace {

namespace fs = std::filesystem;

// HOME set for one test and put back after it.
class HomeIs {
 public:
  // The old value is copied into a string because setenv may invalidate the pointer that getenv
  // returned. An unset HOME leaves old_ empty, so the destructor can tell it from a HOME that was
  // set to "".
  explicit HomeIs(const std::string& home) {
    if (const char* old = std::getenv("HOME")) old_ = old;
    ::setenv("HOME", home.c_str(), 1);
  }
  ~HomeIs() {
    if (old_)
      ::setenv("HOME", old_->c_str(), 1);
    else
      ::unsetenv("HOME");
  }

 private:
  std::optional<std::string> old_;
};

// The view has no categories, so may_tidy has only the root path to go by unless a test adds some.
view::ScanView view_at(const std::string& root) {
  view::ScanView v;
  v.root = root;
  v.scanned_at = kScannedAt;
  return v;
}

TEST(PresetFacts, MayTidy) {
  HomeIs home("/home/me");
  struct Case {
    std::string root;
    const char* purpose;  // a category listing the root itself, or ""
    bool may;
  };
  // The home folder is recognised with or without its trailing slash, and only in its exact
  // spelling. The hold names are matched in any case: .ZELTO-HOLD is refused like .zelto-hold.
  const std::vector<Case> cases = {
      {"/", "", false},
      {"", "", false},
      {"/home/me", "", false},
      {"/home/me/", "", false},
      {"/home/Me", "", true},  // another folder: names are compared exactly
      {"/home/me/Downloads", "", true},
      {"/v/.zelto-hold/x", "", false},
      {"/v/.ZELTO-HOLD/x", "", false},
      {"/v/_dead-links", "", false},
      {"/v/Zelto Holding/x", "", false},
      {"/home/me/Games", "game", false},
      {"/home/me/Games/", "utility", false},
      {"/home/me/Albums", "music", true},
  };
  for (const auto& c : cases) {
    auto v = view_at(c.root);
    // Both folders are listed under whichever purpose the case names, so the root's own path and
    // that purpose decide. The root "/home/me/Games/" must match the listed "/home/me/Games"
    // despite its slash, and "music" does not block tidying while "game" and "utility" do.
    if (*c.purpose != '\0') {
      view::CategoryView cat;
      cat.id = c.purpose;
      cat.top = {folder("/home/me/Games", 10, std::nullopt),
                 folder("/home/me/Albums", 10, std::nullopt)};
      v.categories.push_back(cat);
    }
    EXPECT_EQ(may_tidy(v), c.may) << c.root;
  }
}

TEST(PresetFacts, FoldersAndDrives) {
  auto v = sample_view();
  v.categories[0].top.push_back(folder("/home/me/.zelto-hold/pln_1-0/Held", 1, std::nullopt));
  v.categories[1].hint = "not a mode";
  const auto facts = facts_of(v, sample_volumes());
  EXPECT_EQ(facts.root, "/home/me");
  // This is an ASSERT because the checks below index up to folders[2].
  ASSERT_EQ(facts.folders.size(), 4U);  // the held folder is left out
  EXPECT_EQ(facts.folders[0].path, "/home/me/Games/Old");
  EXPECT_EQ(facts.folders[0].purpose, "game");
  EXPECT_EQ(facts.folders[0].idle_days, 400U);
  EXPECT_EQ(facts.folders[0].bytes, 4000U);
  EXPECT_EQ(facts.folders[0].mode, zelto_fsops::Mode::MoveAndLink);
  EXPECT_EQ(facts.folders[1].idle_days, 0U);  // modified after the scan
  // An unknown age stays empty; 0 would read as used on the day of the scan.
  EXPECT_EQ(facts.folders[2].idle_days, std::nullopt);
  EXPECT_EQ(facts.folders[2].mode, zelto_fsops::Mode::Move);
  ASSERT_EQ(facts.drives.size(), 3U);
  EXPECT_EQ(facts.drives[1].mount, "/media/me/usb");
  EXPECT_FALSE(facts.drives[1].links);
  EXPECT_TRUE(facts.drives[0].links);
  // facts_of names no loose files itself; with_loose adds them afterwards.
  EXPECT_TRUE(facts.loose.empty());
}

// Each test gets a real folder of its own, because with_loose reads the directory at the view's
// root.
class Loose : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/zelto-loose-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void file(const std::string& name, std::size_t size = 10) {
    std::ofstream(dir_ / name) << std::string(size, 'x');
  }
  std::vector<std::string> loose_names() {
    std::vector<std::string> out;
    for (const auto& f : with_loose(facts_of(view_at(dir_), {}), view_at(dir_)).loose) {
      out.push_back(f.path.filename().native() + ":" + f.kind);
    }
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
};

TEST_F(Loose, OnlyPlainFilesOfTheRoot) {
  file("IMG_1.jpg", 100);
  file("report.pdf");
  file(".DS_Store");
  file("desktop.ini");
  file("~$report.docx");
  file("movie.mkv.part");
  file("setup.CRDOWNLOAD");
  fs::create_directory(dir_ / "sub");
  std::ofstream(dir_ / "sub" / "inner.jpg") << "x";
  // The link points to a listed image; following it would list the same picture twice.
  fs::create_symlink(dir_ / "IMG_1.jpg", dir_ / "link.jpg");
  // Opening a FIFO for reading blocks until a writer appears, so the entry has to be judged by its
  // type and not by its .mp3 ending.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.mp3").c_str(), 0600), 0);
  EXPECT_EQ(loose_names(), (std::vector<std::string>{"IMG_1.jpg:image", "report.pdf:document"}));
  const auto facts = with_loose(facts_of(view_at(dir_), {}), view_at(dir_));
  for (const auto& f : facts.loose) {
    if (f.path.filename() == "IMG_1.jpg") {
      EXPECT_EQ(f.bytes, 100U);
      EXPECT_EQ(f.path, dir_ / "IMG_1.jpg");
    }
  }
}

TEST_F(Loose, ProjectsAndGamesKeepTheirFiles) {
  struct Case {
    std::vector<std::string> names;
    bool kept;  // loose files are still listed
  };
  // One project or game marker is enough to keep all files in place, in any letter case. A single
  // .dll is not enough, but a.dll and b.DLL together are.
  const std::vector<Case> cases = {
      {{"Cargo.toml"}, false},       {{"MAKEFILE"}, false},       {{"App.xcodeproj"}, false},
      {{"game.pak"}, false},         {{"a.dll", "b.DLL"}, false}, {{"a.dll"}, true},
      {{"requirements.txt"}, false},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    // Without a marker this picture would be listed, so an empty result is due to the marker
    // alone.
    file("photo.jpg");
    for (const auto& n : c.names) file(n);
    EXPECT_EQ(!loose_names().empty(), c.kept) << c.names[0];
  }
  // Folders count by name too.
  fs::remove_all(dir_);
  fs::create_directory(dir_);
  file("photo.jpg");
  fs::create_directory(dir_ / ".git");
  EXPECT_TRUE(loose_names().empty());
}

TEST_F(Loose, NotInTheHomeFolderOrWhenUnreadable) {
  file("photo.jpg");
  {
    // HOME gets a trailing slash that the scanned root lacks, and the two must still count as the
    // same folder.
    HomeIs home(dir_.native() + "/");
    EXPECT_TRUE(loose_names().empty());
  }
  // HOME is restored here and the same file is listed, which shows that only the home check held
  // it back.
  EXPECT_EQ(loose_names().size(), 1U);
  auto gone = view_at((dir_ / "missing").native());
  EXPECT_TRUE(with_loose(facts_of(gone, {}), gone).loose.empty());
}

TEST_F(Loose, AtMostTheFirstEntriesAreRead) {
  // A folder of many downloads is judged from its first entries only.
  for (int i = 0; i < 20010; ++i) file("f" + std::to_string(i) + ".jpg", 1);
  // Each file is a plain image, so the files listed equal the entries read. The loop must create
  // more files than kLooseEntryLimit for this to prove a cut.
  EXPECT_EQ(loose_names().size(), kLooseEntryLimit);
}

}  // namespace
}  // namespace zelto_desktop_lib::ai_test
