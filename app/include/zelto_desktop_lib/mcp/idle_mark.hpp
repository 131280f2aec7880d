// Whether a served connection sits between requests, and since when: the accept thread
// may take a long-idle kept-alive connection away to serve a newcomer, but never one whose
// next request has begun to arrive.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace zelto_desktop_lib::mcp {

class IdleMark {
 public:
  using Clock = std::chrono::steady_clock;

  // The connection thread, before it waits for the next request.
  void idle() { state_.store(ticks(Clock::now()), std::memory_order_release); }

  // The connection thread, once bytes of a request are there: false when the connection
  // was already taken away and is to be closed without an answer.
  bool busy() {
    std::int64_t seen = state_.load(std::memory_order_acquire);
    while (seen >= 0) {
      if (state_.compare_exchange_weak(seen, kBusy, std::memory_order_acq_rel)) return true;
    }
    return seen == kBusy;
  }

  // The accept thread: since when the connection has been idle, none while it is busy.
  std::optional<Clock::time_point> idle_since() const {
    const std::int64_t s = state_.load(std::memory_order_acquire);
    if (s < 0) return std::nullopt;
    return Clock::time_point(Clock::duration(s));
  }

  // The accept thread: takes the connection away if it is still idle since `since`.
  bool claim(Clock::time_point since) {
    std::int64_t expected = ticks(since);
    return state_.compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel);
  }

 private:
  static constexpr std::int64_t kBusy = -1;
  static constexpr std::int64_t kClaimed = -2;
  static std::int64_t ticks(Clock::time_point t) {
    return static_cast<std::int64_t>(t.time_since_epoch().count());
  }

  std::atomic<std::int64_t> state_{kBusy};
};

}  // namespace zelto_desktop_lib::mcp
