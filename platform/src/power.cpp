/*
 * Works out from a directory of power supplies whether the machine runs on battery and how full
 * that battery is. read_state lists the supplies, reads their attributes as small text files and
 * folds them into a few flags, and battery_low compares the outcome with the low limit. An
 * attribute that cannot be read or parsed counts as absent, not as an error.
 */
#include "zelto_platform/power.hpp"

#include <zelto_base/file_read.hpp>
#include <zelto_base/text.hpp>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace zelto_platform::power {

namespace {

constexpr std::size_t kAttrMax = 256;

std::optional<std::string> attr(const std::filesystem::path& supply, const char* name) {
  auto text = zelto_base::file_read::whole(supply / name, kAttrMax);
  if (!text) return std::nullopt;
  return std::string(zelto_base::text::trim_white_space(*text));
}

std::optional<int> number(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  int v = 0;
  const auto* end = text->data() + text->size();
  auto [p, ec] = std::from_chars(text->data(), end, v);
  // The whole text must be a number: "85" gives 85, while "85%" stops short of the end and gives
  // nothing.
  if (ec != std::errc() || p != end) return std::nullopt;
  return v;
}

}  // namespace

State read_state(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> supplies;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    supplies.push_back(it->path());
  }
  // Directory order is not fixed. Sorting settles which battery supplies the percentage when there
  // are several.
  std::sort(supplies.begin(), supplies.end());

  State s;
  bool battery_discharging = false;
  bool any_mains = false;
  bool mains_online = false;
  bool any_battery = false;
  for (const auto& supply : supplies) {
    const auto type = attr(supply, "type");
    if (!type) continue;
    if (*type == "Battery") {
      // Peripherals (mice, headsets) report scope "Device"; only the system's batteries count.
      if (attr(supply, "scope") == std::optional<std::string>("Device")) continue;
      any_battery = true;
      if (attr(supply, "status") == std::optional<std::string>("Discharging")) {
        battery_discharging = true;
      }
      if (!s.percent) {
        const auto pct = number(attr(supply, "capacity"));
        // A value outside 0 to 100 leaves percent unset, so a later battery can still fill it.
        if (pct && *pct >= 0 && *pct <= 100) s.percent = pct;
      }
      continue;
    }
    const auto online = number(attr(supply, "online"));
    if (!online) continue;
    any_mains = true;
    if (*online != 0) mains_online = true;
  }
  // A battery that does not report "Discharging" still counts as in use when there are mains
  // supplies and all are offline. With no mains entry, only "Discharging" decides.
  s.on_battery = any_battery && (battery_discharging || (any_mains && !mains_online));
  return s;
}

bool battery_low(const std::filesystem::path& root) {
  const State s = read_state(root);
  return s.on_battery && s.percent && *s.percent <= kLowPercent;
}

}  // namespace zelto_platform::power
