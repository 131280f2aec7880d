// A scan cancelled right after its first progress event in one process, and resumed from the
// partial-scan file by another, ends with the totals of a scan never interrupted; also with a
// folder bind-mounted inside itself, in a private mount namespace.
#include "zelto_desktop_lib/cache/partial.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/events.hpp"
#include "zelto_desktop_lib/scan/command.hpp"

#include "zelto_testsupport/child.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace zelto_desktop_lib {
namespace {

namespace fs = std::filesystem;

// Cancels the scan when the first progress event arrives, as the user's click would.
struct CancelAtFirstProgress final : EventSink {
  AppState* state = nullptr;
  bool cancelled = false;
  bool resumed_at_once = false;
  void emit(std::string_view event, const nlohmann::ordered_json& payload) override {
    if (event != "scan-progress" || cancelled) return;
    resumed_at_once = payload["resumed"] == true;
    if (state) state->cancel_scan();
    cancelled = true;
  }
};

enum class Run { whole, cancel, resume };

// One scan_folder in a new process, on one processor so that the walk lasts long enough for a
// progress event. Prints the totals, or the error code.
std::string scan_process(const fs::path& data, const fs::path& root, Run run) {
  return zelto_testsupport::run_in_child(
      [&]() -> std::string {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        ::sched_setaffinity(0, sizeof one, &one);
        AppState state(data);
        auto sink = std::make_shared<CancelAtFirstProgress>();
        if (run == Run::cancel) sink->state = &state;
        AppHandle app;
        app.events = sink;
        ScanRequest r;
        r.root = root.string();
        auto v = scan_folder(state, app, r);
        if (!v) return std::string(v.error().code);
        std::ostringstream out;
        if (run == Run::resume && !sink->resumed_at_once) out << "not resumed: ";
        out << v->dirs << " dirs, " << v->files << " files, " << v->total_bytes << " bytes, "
            << v->errors << " errors";
        return out.str();
      },
      nullptr);
}

// The tree: `many` files read first, then a deep folder x with two sub-folders of 5000 files
// each, so the cancel lands after one of them with the other still queued. Each holds s/self,
// where x itself may be bind-mounted.
class Tree {
 public:
  explicit Tree(fs::path root) : root_(std::move(root)), x_(root_ / "many/b/c/d/x") {
    for (const char* sub : {"p", "q"}) {
      fs::create_directories(x_ / sub / "s/self");
      for (int k = 0; k < 5000; ++k) touch(x_ / sub / ("g" + std::to_string(k)), 0);
    }
    grow(50'000);
  }
  const fs::path& root() const { return root_; }
  const fs::path& x() const { return x_; }
  void grow(int files) {
    for (; files_ < files; ++files_) touch(root_ / "many" / ("f" + std::to_string(files_)), files_);
  }
  int files() const { return files_; }

 private:
  static void touch(const fs::path& p, int size) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << p;
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }
  fs::path root_;
  fs::path x_;
  int files_ = 0;
};

// Cancels and resumes until the progress event came before the walk ended; a faster machine
// gets a larger tree.
std::string cancel_then_resume(const fs::path& tmp, Tree& tree, const char* tag) {
  for (int round = 0;; ++round) {
    const fs::path data = tmp / (std::string(tag) + std::to_string(round));
    const std::string first = scan_process(data, tree.root(), Run::cancel);
    if (first == "scan-cancelled") {
      if (!fs::exists(cache::partial_path(data))) return "no partial scan saved";
      return scan_process(data, tree.root(), Run::resume);
    }
    if (round == 4) return "never cancelled: " + first;
    tree.grow(tree.files() * 2);
  }
}

TEST(ScanResume, ACancelledScanResumedByAnotherProcessEndsWithTheSameTotals) {
  const fs::path tmp = fs::temp_directory_path() / ("zelto-resume-" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  Tree tree(tmp / "root");

  const std::string resumed = cancel_then_resume(tmp, tree, "plain");
  const std::string whole = scan_process(tmp / "whole", tree.root(), Run::whole);
  EXPECT_EQ(resumed, whole);
  EXPECT_NE(whole.find(std::to_string(tree.files() + 10'000) + " files"), std::string::npos)
      << whole;

  // The same with x bind-mounted inside itself twice: both are listed, neither is entered.
  const std::string looped = zelto_testsupport::run_in_child(
      [&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) return std::string("skip unshare");
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
          return std::string("skip private");
        }
        for (const char* sub : {"p", "q"}) {
          const fs::path at = tree.x() / sub / "s/self";
          if (::mount(tree.x().c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return std::string("skip bind");
          }
        }
        const std::string again = cancel_then_resume(tmp, tree, "loop");
        const std::string once = scan_process(tmp / "whole-loop", tree.root(), Run::whole);
        return again == once ? once : "resumed " + again + " / whole " + once;
      },
      nullptr);
  if (looped.starts_with("skip")) GTEST_SKIP() << "cannot make mounts here: " << looped;
  EXPECT_EQ(looped, scan_process(tmp / "whole-after", tree.root(), Run::whole));
  fs::remove_all(tmp);
}

}  // namespace
}  // namespace zelto_desktop_lib
