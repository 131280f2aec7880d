/*
 * Builds fake power supplies in a temporary folder and checks what the power code reads from them,
 * so no real battery is needed. Each supply is a folder with one small file per attribute, as
 * Linux lays them out in sysfs. The table test refills the root for every case, and the last test
 * uses a root that doesn't exist.
 */
#include "zelto_platform/power.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace power = zelto_platform::power;

namespace {

using Supply = std::map<std::string, std::string>;  // attribute -> contents

class PowerSupplies : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("zelto-power-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run under the same name would count as extra supplies.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void add(const std::string& name, const Supply& attrs) {
    fs::create_directories(root_ / name);
    // The stream is a temporary, so each file is flushed and closed before the next is written.
    // The newline matches what the kernel puts after a value.
    for (const auto& [k, v] : attrs) std::ofstream(root_ / name / k) << v << "\n";
  }

  fs::path root_;
};

Supply battery(const std::string& status, const std::string& capacity) {
  return {{"type", "Battery"}, {"status", status}, {"capacity", capacity}};
}
Supply mains(bool online) {
  return {{"type", "Mains"}, {"online", online ? "1" : "0"}};
}

TEST_F(PowerSupplies, LowOnlyOnBatteryAtTwentyPercentOrLess) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Supply>> supplies;
    bool low;
  };
  // 20 and 21 pin the limit from both sides. In the last case BAT1 is created first, so taking
  // whichever battery was added first would give 90 and fail.
  const std::vector<Case> cases = {
      {"no supplies at all: a desktop on mains", {}, false},
      {"discharging at 20", {{"BAT0", battery("Discharging", "20")}}, true},
      {"discharging at 21", {{"BAT0", battery("Discharging", "21")}}, false},
      {"charging at 5", {{"AC", mains(true)}, {"BAT0", battery("Charging", "5")}}, false},
      {"mains offline, not charging at 10",
       {{"AC", mains(false)}, {"BAT0", battery("Not charging", "10")}},
       true},
      {"discharging without a capacity",
       {{"BAT0", {{"type", "Battery"}, {"status", "Discharging"}}}},
       false},
      {"capacity out of range", {{"BAT0", battery("Discharging", "101")}}, false},
      {"a low mouse battery does not count",
       {{"AC", mains(true)},
        {"hidpp_battery_0",
         {{"type", "Battery"}, {"scope", "Device"}, {"status", "Discharging"}, {"capacity", "3"}}}},
       false},
      {"first battery by name gives the charge",
       {{"BAT1", battery("Discharging", "90")}, {"BAT0", battery("Discharging", "15")}},
       true},
  };
  for (const auto& c : cases) {
    // add() only adds or overwrites files. Without this, the capacity of 10 from the "mains
    // offline" case would survive into "discharging without a capacity" and make it low.
    fs::remove_all(root_);
    fs::create_directories(root_);
    for (const auto& [name, attrs] : c.supplies) add(name, attrs);
    EXPECT_EQ(power::battery_low(root_), c.low) << c.name;
  }
}

TEST(Power, MissingRootIsMains) {
  EXPECT_FALSE(power::battery_low("/nonexistent/zelto-power"));
  EXPECT_FALSE(power::read_state("/nonexistent/zelto-power").on_battery);
}

}  // namespace
