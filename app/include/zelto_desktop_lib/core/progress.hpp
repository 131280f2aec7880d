// Progress notices: the one throttle they all follow, the process-wide application slot
// that emitters without a handle of their own read, and the work-progress notice.
#pragma once

#include "zelto_desktop_lib/core/command.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace zelto_desktop_lib::progress {

using Instant = std::chrono::steady_clock::time_point;

// The monotonic clock, replaceable in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
};
const Clock& monotonic();

// Minimum intervals between two notices of one job, by kind.
inline constexpr std::chrono::milliseconds kWorkInterval{50};  // run/undo steps, update chunks
inline constexpr std::chrono::milliseconds kClassifyInterval{100};
inline constexpr std::chrono::milliseconds kScanInterval{120};  // also duplicates and shares
inline constexpr std::chrono::milliseconds kListInterval{150};  // also exports

// The instant of a job's last notice. Owned by one job, never shared.
class Throttle {
 public:
  explicit Throttle(std::chrono::milliseconds interval, const Clock& clock = monotonic())
      : interval_(interval), clock_(&clock) {}

  // Sends when due: records the instant and answers true.
  bool take();
  // A notice that goes out whether due or not (first and last steps) still counts.
  void mark() { last_ = clock_->now(); }
  // No notice yet, or at least the interval since the last; a clock that reads earlier
  // than the last notice is never due.
  bool due(Instant now) const;

 private:
  std::chrono::milliseconds interval_;
  const Clock* clock_;
  std::optional<Instant> last_;
};

// A write-once slot for the running application's handle.
class AppSlot {
 public:
  // Keeps the first handle; later ones are ignored. Answers whether this one was taken.
  bool set(std::shared_ptr<const AppHandle> app);
  // Null until set.
  const AppHandle* get() const {
    return ready_.load(std::memory_order_acquire) ? app_.get() : nullptr;
  }

 private:
  std::mutex mu_;
  std::shared_ptr<const AppHandle> app_;
  std::atomic<bool> ready_{false};
};

// The process's slot, filled by start-up before any command runs.
AppSlot& app_slot();

// Sends "work-progress" through the slot; nothing while it is empty. No throttling.
void emit(std::string_view stage, std::uint64_t done, std::uint64_t total, std::string_view name,
          const AppSlot& slot = app_slot());

// The display name of a step: the path's last component when it is a plain name (invalid
// bytes replaced), else empty.
std::string step_name(const std::filesystem::path& path);

// The progress callback of plan runs and undos: a pre-flight notice, then steps, the
// first and last always sent and the others at most every 50 ms.
class Sink {
 public:
  enum class Step : std::uint8_t { run, undo };
  explicit Sink(const AppSlot& slot = app_slot(), const Clock& clock = monotonic())
      : slot_(&slot), throttle_(kWorkInterval, clock) {}

  void check(std::uint64_t operations);
  void step(Step kind, std::uint64_t index, std::uint64_t count, const std::filesystem::path& path);

 private:
  const AppSlot* slot_;
  Throttle throttle_;
};

}  // namespace zelto_desktop_lib::progress
