// The scheduler thread: 20 seconds after start-up and then 60 seconds after each pass
// ends, it runs the jobs that are due, one after another, or marks them postponed while
// the computer runs on a low battery. It stops when its owner goes.
#pragma once

#include "zelto_desktop_lib/core/command.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace zelto_desktop_lib {

class AppState;

namespace schedule {

inline constexpr std::chrono::seconds kFirstPass{20};
inline constexpr std::chrono::seconds kPassGap{60};

// The hour of the day (0-23) in the computer's time zone; 0 when it cannot be told.
int local_hour();

// One pass over the store at `now` and `hour`; battery_low is asked only when a job is due.
void scheduler_pass(AppState& state, const AppHandle& app, std::uint64_t now, int hour,
                    const std::function<bool()>& battery_low);

class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler() { stop(); }

  // Starts the thread once; later calls do nothing. The handle must outlive the thread.
  void start(const AppHandle& app);
  void stop();

 private:
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace schedule

}  // namespace zelto_desktop_lib
