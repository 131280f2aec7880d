#include "zelto_desktop_lib/hold/emptied.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace zelto_desktop_lib;

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/zelto-emptied-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Emptied, ReadsOnlyAnArrayOfStrings) {
  struct Case {
    const char* text;
    std::set<std::string> ids;
  };
  for (const Case& c : std::vector<Case>{
           {R"(["pln_b","pln_a","pln_b"])", {"pln_a", "pln_b"}},
           {" \t\r\n[\"pln_a\"]\r\n", {"pln_a"}},
           {"[]", {}},
           {R"({"pln_a":1})", {}},
           {R"(["pln_a",1])", {}},
           {R"(["pln_a"] x)", {}},
           {R"(["pln_a")", {}},
           {"", {}},
       }) {
    TempDir t;
    std::ofstream(t.path() / "emptied.json") << c.text;
    EXPECT_EQ(hold::load_emptied(t.path()), c.ids) << c.text;
  }
  TempDir t;
  EXPECT_TRUE(hold::load_emptied(t.path()).empty());
  ASSERT_EQ(::mkfifo((t.path() / "emptied.json").c_str(), 0600), 0);
  EXPECT_TRUE(hold::load_emptied(t.path()).empty());  // never waits on a FIFO
}

TEST(Emptied, MarkingAddsSortedAndOnlyGrows) {
  TempDir t;
  AppState state(t.path() / "data");
  const fs::path store = t.path() / "data/emptied.json";
  ASSERT_TRUE(hold::mark_emptied(state, {}));
  EXPECT_FALSE(fs::exists(t.path() / "data"));  // nothing to record, nothing touched
  ASSERT_TRUE(hold::mark_emptied(state, {"pln_b", "pln_a"}));
  EXPECT_EQ(read(store), R"(["pln_a","pln_b"])");
  struct stat st {};
  ASSERT_EQ(::stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(hold::mark_emptied(state, {"pln_a"}));
  EXPECT_EQ(read(store), R"(["pln_a","pln_b"])");
  ASSERT_TRUE(hold::mark_emptied(state, {"Pln_c", "pln_\"q"}));
  EXPECT_EQ(read(store), R"(["Pln_c","pln_\"q","pln_a","pln_b"])");
}

// An item recorded as pending counts by what the disk shows: a crash after the Trash took it
// still leaves its plans emptied, one before leaves them undoable.
TEST(Emptied, PendingItemsCountOnceGone) {
  TempDir t;
  AppState state(t.path());
  const fs::path kept = t.path() / "kept";
  const fs::path sent = t.path() / "sent";
  fs::create_directories(kept);
  ASSERT_TRUE(hold::begin_emptying(state, kept, {"pln_k"}));
  ASSERT_TRUE(hold::begin_emptying(state, sent, {"pln_s", "pln_t"}));
  ASSERT_TRUE(hold::begin_emptying(state, t.path() / "none", {}));  // nothing to protect
  EXPECT_EQ(hold::load_emptied(t.path()), (std::set<std::string>{"pln_s", "pln_t"}));
  EXPECT_FALSE(fs::exists(t.path() / "emptied.json"));

  ASSERT_TRUE(hold::end_emptying(state, kept, {"pln_k"}, false));  // the Trash refused it
  EXPECT_EQ(hold::load_emptied(t.path()), (std::set<std::string>{"pln_s", "pln_t"}));
  ASSERT_TRUE(hold::end_emptying(state, sent, {"pln_s", "pln_t"}, false));  // gone all the same
  EXPECT_EQ(read(t.path() / "emptied.json"), R"(["pln_s","pln_t"])");
  EXPECT_FALSE(fs::exists(t.path() / hold::kPendingStore));

  std::ofstream(t.path() / hold::kPendingStore) << R"([{"path":1}])";
  EXPECT_EQ(hold::load_emptied(t.path()).size(), 2u);  // unreadable: no pending items
  ASSERT_TRUE(hold::begin_emptying(state, kept, {"pln_k"}));
  EXPECT_EQ(read(t.path() / (std::string(hold::kPendingStore) + ".bad")), R"([{"path":1}])");
}

// A store that cannot be read is kept for the user, and the new one starts afresh.
TEST(Emptied, AnUnreadableStoreIsKeptAside) {
  TempDir t;
  AppState state(t.path());
  std::ofstream(t.path() / "emptied.json") << R"({"pln_old":true})";
  ASSERT_TRUE(hold::mark_emptied(state, {"pln_new"}));
  EXPECT_EQ(read(t.path() / "emptied.json"), R"(["pln_new"])");
  EXPECT_EQ(read(t.path() / "emptied.json.bad"), R"({"pln_old":true})");
}

// Emptying commands running at once each add their plans; none is lost to another's write.
TEST(Emptied, ConcurrentMarksAllLand) {
  TempDir t;
  AppState state(t.path());
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&state, i] {
      for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(
            hold::mark_emptied(state, {"pln_" + std::to_string(i) + "_" + std::to_string(k)}));
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(hold::load_emptied(t.path()).size(), 80u);
  for (const auto& e : fs::directory_iterator(t.path())) {
    const auto name = e.path().filename();
    EXPECT_TRUE(name == "emptied.json" || name == "emptied.json.lock" || name == "scan-cache")
        << e.path();
  }
}

}  // namespace
