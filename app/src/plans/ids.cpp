/*
 * Makes plan identifiers from the wall clock in milliseconds, adding a counter when the clock has
 * not moved on.
 */
#include "zelto_desktop_lib/plans/ids.hpp"

#include <chrono>

namespace zelto_desktop_lib::plans {

// Lowest four bits first, each digit put in front: 255 gives "pln_ff". The do loop runs once even
// for 0, which gives "pln_0".
std::string plan_id_at(std::uint64_t ms) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[ms & 15]);
    ms >>= 4;
  } while (ms != 0);
  return "pln_" + hex;
}

std::uint64_t wall_milliseconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::string IdMaker::next() {
  const std::uint64_t now = clock_();
  std::lock_guard lock(mu_);
  // Also covers a clock set back, by staying on the last time used. Three calls at 100 give
  // "pln_64", "pln_64-2" and "pln_64-3".
  if (any_ && now <= last_ms_) {
    ++repeats_;
    return plan_id_at(last_ms_) + "-" + std::to_string(repeats_ + 1);
  }
  any_ = true;
  last_ms_ = now;
  repeats_ = 0;
  return plan_id_at(now);
}

}  // namespace zelto_desktop_lib::plans
