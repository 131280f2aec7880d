/*
 * Runs dup_find on real files in a temporary folder and checks the groups it finds, its errors,
 * its events and the disk priority it works at. Fixture joins an AppState and an AppHandle to a
 * Recorder, which notes the stage of each event and the I/O class of the emitting thread. That
 * class belongs to a thread, so it has to be read inside emit; the test thread could not ask for
 * it later.
 */
#include "zelto_desktop_lib/dup/find.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/events.hpp"
#include "zelto_desktop_lib/core/platform_ioprio.hpp"

#include <linux/ioprio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace zelto_desktop_lib {
namespace {

namespace fs = std::filesystem;

struct Recorder final : EventSink {
  // Both vectors grow under this one lock, so io_class[i] belongs to stages[i] even when several
  // threads emit.
  std::mutex mu;
  std::vector<std::string> stages;
  std::vector<int> io_class;  // of the thread each event came from
  void emit(std::string_view, const nlohmann::ordered_json& payload) override {
    std::lock_guard lock(mu);
    stages.push_back(payload["stage"].get<std::string>());
    io_class.push_back(platform::io_class_of_this_thread());
  }
};

struct Fixture {
  // Declared before `state`, whose initialiser uses it: members are set up in declaration order.
  fs::path tmp = [] {
    char tmpl[] = "/tmp/zelto-dup-XXXXXX";
    return fs::path(::mkdtemp(tmpl));
  }();
  AppState state{tmp / "data"};
  std::shared_ptr<Recorder> events = std::make_shared<Recorder>();
  AppHandle app;
  Fixture() { app.events = events; }
  ~Fixture() {
    // With an error_code, a failed removal does not throw out of the destructor, which would end
    // the process.
    std::error_code ec;
    fs::remove_all(tmp, ec);
  }
};

// The search reads at idle disk priority, and the calling thread gets its own back.
TEST(DupFind, SearchesAtIdlePriority) {
  Fixture f;
  const fs::path root = f.tmp / "root";
  fs::create_directories(root);
  // Equal sparse files: sampling them all takes well over one notice interval.
  for (int i = 0; i < 1000; ++i) {
    std::ofstream(root / ("f" + std::to_string(i))).close();
    // 4 << 20 is 4194304 bytes. The files are holes that read as zeros, so all 1000 are equal and
    // form one group while taking hardly any disk space.
    fs::resize_file(root / ("f" + std::to_string(i)), 4 << 20);
  }
  const int before = platform::io_class_of_this_thread();
  auto found = dup_find(f.state, f.app, {root.string(), 1});
  ASSERT_TRUE(found) << found.error().detail;
  ASSERT_EQ(found->groups.size(), 1u);
  EXPECT_EQ(found->groups[0].copies.size(), 1000u);
  EXPECT_EQ(platform::io_class_of_this_thread(), before);
  std::lock_guard lock(f.events->mu);
  // Without this check the loop would pass on no events at all.
  ASSERT_FALSE(f.events->stages.empty());
  for (std::size_t i = 0; i < f.events->stages.size(); ++i) {
    EXPECT_EQ(f.events->stages[i], "compare");
    EXPECT_EQ(f.events->io_class[i], IOPRIO_CLASS_IDLE) << i;
  }
}

TEST(DupFind, ErrorsAndCancels) {
  Fixture f;
  auto relative = dup_find(f.state, f.app, {"some/where", 1});
  ASSERT_FALSE(relative);
  EXPECT_EQ(relative.error().code, "scan-failed");
  EXPECT_EQ(relative.error().detail, "not an absolute path: some/where");
  EXPECT_EQ(dup_error(zelto_dup::Error::cancelled()).to_json().dump(),
            R"({"code":"scan-cancelled","detail":""})");
  EXPECT_EQ(dup_error(zelto_dup::Error::invalid(zelto_dup::kNotFolder)).to_json().dump(),
            R"({"code":"scan-failed","detail":"폴더가 아니다"})");
  // Each search takes the next generation of the counter.
  const auto turn = f.state.dup_turn.load();
  ASSERT_TRUE(dup_find(f.state, f.app, {f.tmp.string(), std::nullopt}));
  EXPECT_EQ(f.state.dup_turn.load(), turn + 1);
}

}  // namespace
}  // namespace zelto_desktop_lib
