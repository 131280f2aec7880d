// The disk-watch thread: watches the roots of the cached scans, gathers each root's
// changes for a short while, records them as marks in the scan cache and tells the front end
// with "disk-changed". It never rescans anything itself.
#pragma once

#include "zelto_desktop_lib/core/command.hpp"
#include "zelto_desktop_lib/watch/channel.hpp"
#include "zelto_desktop_lib/watch/filter.hpp"
#include "zelto_desktop_lib/watch/mark.hpp"

#include <zelto_platform/fsevents.hpp>
#include <zelto_scan/volumes.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zelto_desktop_lib {
class AppState;
}

namespace zelto_desktop_lib::watch {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

inline constexpr std::size_t kMaxMessagesPerPass = 4096;
inline constexpr int kMaxInFlight = 8192;
inline constexpr std::size_t kMaxRoots = 8;
inline constexpr std::size_t kMaxPending = 256;
inline constexpr std::size_t kMaxPendingPaths = 16;
inline constexpr std::size_t kMaxMarks = 64;
inline constexpr std::size_t kMarkDepth = 4;

// Between the notification's handler and the thread.
struct Shared {
  std::atomic<int> in_flight{0};
  std::mutex mu;
  std::vector<std::uint64_t> dropped;  // watch ids whose reports were dropped
};

struct Pending {
  std::string key;
  bool tree = false;
  std::vector<std::string> paths;  // at most 16
  bool many = false;
};

struct QuietPeriod {
  std::optional<std::uint64_t> generation;  // while the requester's guard lives
  std::string key;
  std::optional<std::string> parent;
  std::optional<Instant> until;
};

struct Root {
  std::string path;
  std::string key;
  std::vector<std::uint64_t> quiet;
  std::vector<Mark> marks;
  std::vector<Pending> pending;
  std::optional<std::string> real_key;
  Instant window_start;
  std::optional<Instant> first_event, last_event;
  std::optional<Instant> paused_until, last_pause;
  std::uint64_t id = 0;
  std::uint64_t time = 0;
  std::uint32_t events = 0, changes = 0;
  std::uint32_t pause_level = 0;
  bool watching = false, whole = false, overflow = false;
  bool missed = false;   // a change came while paused: the whole root counts when it ends
  bool limited = false;  // a system limit refused its watches until the next roots message
  // The start of the walk that stored it, until its watches are placed from there.
  std::optional<std::int64_t> since;
  // Marks of changes made during that walk: its stored tree is read again there.
  std::vector<Mark> early;
};

// A copy of base followed by the first n pieces, each after a "/" unless the text so far
// ends in one.
std::string join_key(std::string_view base, const std::vector<std::string_view>& pieces,
                     std::size_t n);
bool covers(const std::vector<Mark>& list, const Mark& mark);
void add_mark(std::vector<Mark>& list, Mark mark);

// What the thread needs from outside; tests give their own facility and volumes.
struct Setup {
  Filter filter;
  AppState* state = nullptr;
  const AppHandle* app = nullptr;
  std::function<std::expected<std::unique_ptr<zelto_platform::fsevents::Notifier>, std::error_code>(
      zelto_platform::fsevents::Handler)>
      facility = zelto_platform::fsevents::Notifier::create;
  std::function<std::vector<zelto_scan::volumes::Volume>()> volumes = zelto_scan::volumes::mounted;
  std::function<void(std::string_view)> warn;  // one line to stderr by default
};

// The thread's state and its steps; run_loop drives it with the clock.
class Loop {
 public:
  Loop(Setup setup, Sender<Message> self, std::shared_ptr<Shared> shared);

  // Applies one message; false for stop.
  bool apply(Message message, Instant now);
  // Steps 3 to 6 of a pass: dropped reports, flushes and watch operations, quiet replies,
  // marks into the cache and the event.
  void end_pass(Instant now);
  std::optional<Instant> deadline() const;

  const std::vector<Root>& roots() const { return roots_; }

 private:
  void on_roots(const Roots& m, Instant now);
  void on_report(const zelto_platform::fsevents::Report& r, Instant now);
  void on_event(Root& root, const zelto_platform::fsevents::Event& e, Instant now);
  void on_error(Root& root, int code, Instant now);
  void pause(Root& root, Instant now);
  bool quieted(std::string_view key, Instant now) const;
  std::vector<Mark> flush(Root& root, Instant now);
  void decide();
  void run_ops();
  // `early`: paths whose folders changed while their stored tree was walked.
  void report_marks(const std::vector<std::pair<std::size_t, std::vector<Mark>>>& marked,
                    const std::vector<std::string>& early);
  Root* by_id(std::uint64_t id);

  Setup setup_;
  Sender<Message> self_;
  std::shared_ptr<Shared> shared_;
  std::vector<Root> roots_;
  std::vector<QuietPeriod> quiet_;
  struct Op {
    bool watch = false;
    std::string path;
    std::uint64_t id = 0;
    std::optional<std::int64_t> since;
  };
  std::vector<Op> ops_;
  std::vector<Sender<QuietReady>> replies_;
  std::vector<std::pair<std::size_t, std::vector<Mark>>> marked_;  // this pass's
  std::uint64_t next_id_ = 1;
  bool on_ = true, hidden_ = false;
  std::unique_ptr<zelto_platform::fsevents::Notifier> facility_;
  std::vector<zelto_scan::volumes::Volume> volumes_;
  std::optional<Instant> volumes_at_;
};

// The thread body: passes until stop or until every sender is gone.
void run_loop(Receiver<Message> rx, Loop loop);

// Starts the thread "zelto-watch"; the handle is its channel's sender.
std::unique_ptr<DiskWatch> start(Setup setup);

// The program's own areas the watch never reports: the data folder, the temporary folder
// and the XDG cache, config and data homes.
Filter start_filter(const std::filesystem::path& data_dir);

// The start-up hook's part: starts the watch with the stored switch, gives the handle to the
// state (a second one is dropped) and sends the roots.
void start_for(AppState& state, const AppHandle& app);

}  // namespace zelto_desktop_lib::watch
