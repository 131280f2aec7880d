// subtitle-map.json: what is written, what is read back, pruning, and stores that cannot
// be read.
#include "zelto_desktop_lib/subtitle/store.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace subtitle = zelto_desktop_lib::subtitle;
using subtitle::Pick;
using subtitle::PickMap;

// Gives each test its own temporary root. `data_` is only named, not created, so a test can see
// whether the store makes the directory by itself.
class SubtitleStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` writes the final name over the X's, so the template has to be a writable array.
    char tmpl[] = "/tmp/zelto-substore-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    data_ = root_ / "data";
  }
  void TearDown() override {
    // The overload with an error code keeps a failed cleanup from throwing.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path store() const { return data_ / subtitle::kStoreName; }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Creates the parent first, since a stream does not make directories. The temporary stream is
  // flushed and closed at the end of its statement, so the bytes are on disk for the next read.
  void put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // The file has to exist because `mapped` does not return a subtitle that is gone from disk.
  std::string sub(const std::string& name) {
    const auto p = root_ / name;
    put(p, "1\n");
    return p.string();
  }

  fs::path root_;
  fs::path data_;
};

TEST_F(SubtitleStore, PicksAreWrittenCompactlyByPathAsWritten) {
  const auto a = sub("a.srt"), b = sub("b.srt");
  ASSERT_TRUE(subtitle::remember(data_, "/v/Movie.mkv", a, 20));
  ASSERT_TRUE(subtitle::remember(data_, "/v/MOVIE.mkv", b, 10));
  ASSERT_TRUE(subtitle::remember(data_, "/v/Movie.mkv", b, 30));  // replaces
  // Keys are sorted by bytes, so MOVIE ('O', 0x4F) precedes Movie ('o', 0x6F) although it was
  // stored second. Both entries now name `b`, since the third call replaced `a`.
  EXPECT_EQ(slurp(store()), R"({"/v/MOVIE.mkv":{"subtitle":")" + b + R"(","at":10},)" +
                                R"("/v/Movie.mkv":{"subtitle":")" + b + R"(","at":30}})");
  struct stat st {};
  ASSERT_EQ(::stat(store().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(subtitle::mapped(data_, "/v/MOVIE.mkv"), b);
  EXPECT_EQ(subtitle::mapped(data_, "/v/movie.mkv"), std::nullopt);

  // A deleted subtitle is not offered, but its entry stays.
  fs::remove(b);
  EXPECT_EQ(subtitle::mapped(data_, "/v/Movie.mkv"), std::nullopt);
  // Both entries point to the deleted file and both are still counted.
  EXPECT_EQ(subtitle::load(data_).size(), 2u);

  // Forgetting removes the entry; forgetting what is not there writes nothing.
  ASSERT_TRUE(subtitle::remember(data_, "/v/Movie.mkv", std::nullopt, 40));
  EXPECT_EQ(subtitle::load(data_).count("/v/Movie.mkv"), 0u);
  const auto before = fs::last_write_time(store());
  // The inode is compared as well as the time: a save that swaps in a new file changes the inode
  // even where timestamps are too coarse to tell two writes apart.
  struct stat was {};
  ::stat(store().c_str(), &was);
  ASSERT_TRUE(subtitle::remember(data_, "/v/none.mkv", std::nullopt, 50));
  struct stat now {};
  ::stat(store().c_str(), &now);
  EXPECT_EQ(now.st_ino, was.st_ino);
  EXPECT_EQ(fs::last_write_time(store()), before);
}

TEST_F(SubtitleStore, ForgettingWithoutAStoreCreatesNothing) {
  ASSERT_TRUE(subtitle::remember(data_, "/v/Movie.mkv", std::nullopt, 1));
  // Forgetting succeeds before any directory is made, so a first run leaves no empty data folder
  // behind.
  EXPECT_FALSE(fs::exists(data_));
}

TEST_F(SubtitleStore, ReadsTolerantlyAndRefusesWhatIsMalformed) {
  struct Case {
    std::string text;
    std::size_t picks;  // 0: read as empty
  };
  // Whitespace, unknown fields, either field order and the array form are accepted. Duplicates
  // differ by level: a repeated video key merges into one pick, while a repeated `at` inside one
  // pick makes the text unreadable and the count 0.
  const std::vector<Case> cases = {
      {" {\n \"/v/a\" : {\"at\": 1, \"x\": [1], \"subtitle\": \"/s\"} }\n", 1},
      {R"({"/v/a":["/s",1],"/v/b":{"subtitle":"/t","at":2}})", 2},
      {R"({"/v/a":{"subtitle":"/s","at":1},"/v/a":{"subtitle":"/t","at":2}})", 1},
      {"[1,2]", 0},
      {R"({"/v/a":{"subtitle":"/s","at":1})", 0},  // cut off
      {R"({"/v/a":{"subtitle":"/s","at":1}} x)", 0},
      {R"({"/v/a":{"subtitle":"/s","at":-1}})", 0},
      {R"({"/v/a":{"subtitle":"/s","at":1.5}})", 0},
      {R"({"/v/a":{"subtitle":"/s"}})", 0},
      {R"({"/v/a":{"subtitle":"/s","at":1,"at":2}})", 0},
      {R"({"/v/a":["/s"]})", 0},
      {R"({"/v/a":["/s",1,2]})", 0},
  };
  for (const auto& c : cases) {
    put(store(), c.text);
    EXPECT_EQ(subtitle::load(data_).size(), c.picks) << c.text;
  }
  // The count of 1 above does not tell which duplicate was kept, so the same text is loaded again
  // to look at the value.
  put(store(), R"({"/v/a":{"subtitle":"/s","at":1},"/v/a":{"subtitle":"/t","at":2}})");
  EXPECT_EQ(subtitle::load(data_).at("/v/a").subtitle, "/t");  // the later one stands
}

TEST_F(SubtitleStore, APickOverAnUnreadableStoreKeepsItAside) {
  const auto a = sub("a.srt");
  // Well-formed JSON, but an array where a map belongs, so it counts as unreadable.
  put(store(), "[1,2]");
  ASSERT_TRUE(subtitle::remember(data_, "/v/Movie.mkv", a, 7));
  EXPECT_EQ(slurp(store()), R"({"/v/Movie.mkv":{"subtitle":")" + a + R"(","at":7}})");
  EXPECT_EQ(slurp(data_ / "subtitle-map.json.bad"), "[1,2]");

  // A FIFO in its place is never waited on, and goes aside the same way.
  fs::remove(store());
  // An ordinary open of a FIFO for reading blocks until a writer appears, and none does here.
  ASSERT_EQ(::mkfifo(store().c_str(), 0600), 0);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(subtitle::load(data_).empty());
  ASSERT_TRUE(subtitle::remember(data_, "/v/Movie.mkv", a, 8));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(subtitle::load(data_).at("/v/Movie.mkv").at, 8u);
  // The "[1,2]" set aside earlier had this same name, so the newer unreadable store replaces the
  // older one.
  EXPECT_TRUE(fs::is_fifo(data_ / "subtitle-map.json.bad"));
}

TEST_F(SubtitleStore, AFailedSaveLeavesTheOldStore) {
  const auto a = sub("a.srt");
  ASSERT_TRUE(subtitle::remember(data_, "/v/a.mkv", a, 1));
  const std::string before = slurp(store());
  ::chmod(data_.c_str(), 0500);
  // Mode 0500 takes away the directory's write permission, which creating or renaming a file in it
  // needs. Root is not bound by that, so the failure is expected only for other users.
  const bool root = ::geteuid() == 0;  // root writes anyway
  // The result is kept and checked after the mode is restored; an assertion in between could leave
  // a directory that TearDown cannot empty.
  auto r = subtitle::remember(data_, "/v/b.mkv", a, 2);
  ::chmod(data_.c_str(), 0700);
  if (!root) {
    EXPECT_FALSE(r);
    EXPECT_EQ(slurp(store()), before);
  }
  // A data directory that is a file cannot be made.
  put(root_ / "file", "x");
  // This fails for root too, because no permission turns a regular file into a directory.
  EXPECT_FALSE(subtitle::remember(root_ / "file", "/v/a.mkv", a, 1));
}

TEST_F(SubtitleStore, PruningKeepsTheNewestPicks) {
  // Builds 2001 picks, one above the 2000 that are kept. From the third on the times run from 102
  // to 2100, so the two passed in belong to the oldest entries, "/v/10000" and "/v/10001".
  auto many = [](std::uint64_t first_at, std::uint64_t second_at) {
    PickMap picks;
    for (std::uint64_t i = 0; i < 2001; ++i) {
      const std::uint64_t at = i == 0 ? first_at : i == 1 ? second_at : i + 100;
      picks["/v/" + std::to_string(10000 + i)] = Pick{"/s", at};
    }
    return picks;
  };
  auto distinct = many(1, 2);
  subtitle::prune(distinct);
  EXPECT_EQ(distinct.size(), 2000u);
  // Time 1 is the single oldest, so exactly that entry goes.
  EXPECT_EQ(distinct.count("/v/10000"), 0u);

  auto shared = many(5, 5);
  subtitle::prune(shared);
  // Two picks share the oldest time 5. Dropping both would leave 1999 and dropping one would be
  // arbitrary, so both stay and the map remains one over the limit.
  EXPECT_EQ(shared.size(), 2001u);

  // Through a save: the 2001st pick pushes out the oldest.
  PickMap stored;
  // Times run from 1 to 2000, which makes "/v/0" the oldest once the pick at 5000 arrives.
  for (std::uint64_t i = 0; i < 2000; ++i) stored["/v/" + std::to_string(i)] = Pick{"/s", i + 1};
  put(store(), subtitle::to_text(stored));
  ASSERT_TRUE(subtitle::remember(data_, "/v/new", sub("n.srt"), 5000));
  const auto after = subtitle::load(data_);
  EXPECT_EQ(after.size(), 2000u);
  EXPECT_EQ(after.count("/v/0"), 0u);
  EXPECT_EQ(after.count("/v/new"), 1u);
}

}  // namespace
