// The availability check: asks the service for the newest version, keeps the answer in
// the store, and the update loop that does so once a day.
#pragma once

#include "zelto_desktop_lib/core/command.hpp"
#include "zelto_desktop_lib/core/progress.hpp"
#include "zelto_desktop_lib/update/store.hpp"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace zelto_desktop_lib::update {

inline constexpr std::uint64_t kDay = 86400;

struct CheckResult {
  bool completed = false;  // a JSON reply arrived and the store was written
  std::optional<Latest> notice;
};

// One check at time `now`. Only a completed check touches the store.
CheckResult check_latest(const std::filesystem::path& data_dir, std::uint64_t now);

// Whether the loop should check: never checked, a day or more since, or a stored time
// more than a day ahead of the clock (a clock once set far ahead must not stop checks).
bool check_due(std::optional<std::uint64_t> update_at, std::uint64_t now);

// The update loop: 30 s after start, then hourly, a check when due and "update-available"
// for a notice. Registered with the application, started by the setup hook; its end stops
// and joins the thread. It reaches the application through the process's slot, which
// keeps the handle for the life of the process.
class Loop {
 public:
  Loop() = default;
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;
  ~Loop();

  // Starts the thread once; later calls do nothing.
  void start(const progress::AppSlot& slot = progress::app_slot());

 private:
  void run(const progress::AppSlot& slot);
  // Waits up to `seconds`; false once the loop is stopping.
  bool wait(std::uint64_t seconds);

  std::mutex mu_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace zelto_desktop_lib::update
