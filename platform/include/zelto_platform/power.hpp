// The power state, from the kernel's power-supply class (/sys/class/power_supply).
#pragma once

#include <filesystem>
#include <optional>

namespace zelto_platform::power {

inline constexpr int kLowPercent = 20;

struct State {
  bool on_battery = false;     // a battery discharges, or every mains supply is offline
  std::optional<int> percent;  // the charge of the first battery (by name) that reports one
};

// What the supplies under `root` report. No battery means mains power and no percentage;
// unreadable entries are passed over.
State read_state(const std::filesystem::path& root = "/sys/class/power_supply");

// On battery with a charge of kLowPercent or less. No answer counts as not low.
bool battery_low(const std::filesystem::path& root = "/sys/class/power_supply");

}  // namespace zelto_platform::power
