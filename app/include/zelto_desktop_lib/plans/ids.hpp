// Plan identifiers: "pln_" and the time in milliseconds as lower-case hexadecimal, with a
// sequence suffix ("-2", "-3" ...) for plans made within one millisecond of each other.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace zelto_desktop_lib::plans {

// "pln_" and `ms` in lower-case hexadecimal, without leading zeros.
std::string plan_id_at(std::uint64_t ms);

// Milliseconds since 1970 by the wall clock; 0 when it reads earlier.
std::uint64_t wall_milliseconds();

// Hands out identifiers that never repeat within the process: a second one in the same
// millisecond, or after the clock went back, takes the last time with the next suffix.
class IdMaker {
 public:
  using Clock = std::function<std::uint64_t()>;
  explicit IdMaker(Clock clock = wall_milliseconds) : clock_(std::move(clock)) {}

  std::string next();

 private:
  std::mutex mu_;
  Clock clock_;
  bool any_ = false;
  std::uint64_t last_ms_ = 0;
  std::uint64_t repeats_ = 0;
};

}  // namespace zelto_desktop_lib::plans
