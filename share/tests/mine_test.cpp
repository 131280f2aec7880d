/*
 * Exercises the stored list of a user's own posts against real files in temporary directories. The
 * tests drive load, save, remember and forget, then compare the decoded list as well as the raw
 * text and mode bits on disk. They also cover content that does not decode, a directory standing
 * where the file belongs, and a record built from a freshly created post. Steps inside a test
 * build on the files left by earlier steps, so their order matters.
 */
#include "zelto_share/mine.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace zelto_share;
using mine::MyPost;

// The path is only chosen here, not created, so a test can check that a call leaves a missing
// directory missing. The process id separates parallel runs, the counter separates instances
// within one run, and remove_all accepts a path that never came to exist.
struct TempDir {
  fs::path path = fs::temp_directory_path() /
                  ("share-mine-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
  ~TempDir() { fs::remove_all(path); }
  static int& counter() {
    static int n = 0;
    return n;
  }
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

MyPost post(std::string id) {
  return MyPost{std::move(id), api::Kind::Want, "T", "tok", 5, "u"};
}

// The space after each id lets one comparison such as "a b " check order, duplicates and length
// together.
std::string ids(const std::vector<MyPost>& posts) {
  std::string s;
  for (const auto& p : posts) s += p.id + " ";
  return s;
}

TEST(ShareMine, LoadSaveRememberForget) {
  TempDir dir;
  const auto file = dir.path / "data" / "shares-mine.json";
  EXPECT_TRUE(mine::load(dir.path / "data").empty());
  EXPECT_FALSE(fs::exists(dir.path / "data"));

  ASSERT_TRUE(mine::save(dir.path / "data", {}));
  EXPECT_EQ(slurp(file), "[]");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits that stat also puts in st_mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir.path / "data").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // save writes the list as given, so the repeated "a" reaches the file; removing duplicates is
  // left to remember.
  ASSERT_TRUE(mine::save(dir.path / "data", {post("a"), post("b"), post("a")}));
  EXPECT_EQ(slurp(file),
            "[\n  {\n    \"id\": \"a\",\n    \"kind\": \"want\",\n    \"title\": \"T\",\n"
            "    \"delete_token\": \"tok\",\n    \"created_at\": 5,\n    \"url\": \"u\"\n  },\n"
            "  {\n    \"id\": \"b\",\n    \"kind\": \"want\",\n    \"title\": \"T\",\n"
            "    \"delete_token\": \"tok\",\n    \"created_at\": 5,\n    \"url\": \"u\"\n  },\n"
            "  {\n    \"id\": \"a\",\n    \"kind\": \"want\",\n    \"title\": \"T\",\n"
            "    \"delete_token\": \"tok\",\n    \"created_at\": 5,\n    \"url\": \"u\"\n  }\n]");
  // The stored a, b, a becomes a, b: both earlier entries with this id give way to a single one at
  // the front.
  ASSERT_TRUE(mine::remember(dir.path / "data", post("a")));
  EXPECT_EQ(ids(mine::load(dir.path / "data")), "a b ");

  // The dereferenced value tells whether an entry was removed. An unknown id is a normal false,
  // not an error.
  EXPECT_FALSE(*mine::forget(dir.path / "data", "zz"));
  EXPECT_TRUE(*mine::forget(dir.path / "data", "a"));
  EXPECT_TRUE(*mine::forget(dir.path / "data", "b"));
  EXPECT_EQ(slurp(file), "[]");
  for (const auto& e : fs::directory_iterator(dir.path / "data")) {
    // No temporary left behind; the lock file stays.
    EXPECT_TRUE(e.path().filename() == "shares-mine.json" ||
                e.path().filename() == "shares-mine.json.lock")
        << e.path();
  }
  // forget of an id that is not there writes nothing, not even a missing file
  TempDir empty;
  EXPECT_FALSE(*mine::forget(empty.path, "a"));
  EXPECT_FALSE(fs::exists(empty.path));
}

TEST(ShareMine, UnreadableFiles) {
  TempDir dir;
  fs::create_directories(dir.path);
  const auto file = dir.path / "shares-mine.json";
  // An element without "url" makes the whole file unreadable; extra members are skipped.
  std::ofstream(file)
      << R"([{"id":"a","kind":"offer","title":"t","delete_token":"k","created_at":1}])";
  EXPECT_TRUE(mine::load(dir.path).empty());
  std::ofstream(file)
      << R"([{"id":"a","kind":"offer","title":"t","delete_token":"k","created_at":1,"url":"u","x":[]}])";
  EXPECT_EQ(ids(mine::load(dir.path)), "a ");

  // Saving over a file that does not decode keeps it aside, tokens and all.
  std::ofstream(file) << "garbage";
  // Content that does not decode counts as an empty list, so "n" ends up as the only entry.
  ASSERT_TRUE(mine::remember(dir.path, post("n")));
  EXPECT_EQ(slurp(dir.path / "shares-mine.json.bad"), "garbage");
  EXPECT_EQ(ids(mine::load(dir.path)), "n ");

  // A folder in the file's place is neither replaced nor moved.
  fs::remove(file);
  // create_directory does not replace a regular file, hence the removal just before.
  fs::create_directory(file);
  EXPECT_FALSE(mine::remember(dir.path, post("m")));
  EXPECT_TRUE(fs::is_directory(file));
}

TEST(ShareMine, FromCreatedTrimsTitle) {
  api::NewPost p;
  p.kind = api::Kind::Offer;
  p.title = " \n My maps \t";
  const auto m = MyPost::from_created(p, {"id1", "tok", "https://x/s/id1"});
  EXPECT_EQ(m.title, "My maps");
  EXPECT_EQ(m.delete_token, "tok");
  // Neither argument is given a time, so only a lower bound can be checked; a machine clock set
  // before that moment fails the test.
  EXPECT_GT(m.created_at, 1700000000);
}

}  // namespace
