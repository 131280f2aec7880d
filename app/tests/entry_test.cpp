/*
 * Checks that a helper mode is chosen only when the first argument matches its flag exactly.
 */
#include "zelto_desktop_lib/entry.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using zelto_desktop_lib::helper;

TEST(HelperModes, OnlyExactFirstArgumentSelects) {
  const std::vector<std::vector<std::string>> desktop = {
      {},           {"--MFT-SCAN"}, {" --mft-scan"},         {"--mft-scan "}, {"--mft-scan=1"},
      {"--play=x"}, {"--Play"},     {"other", "--mft-scan"}, {"\xff\xfe"},
  };
  for (const auto& args : desktop) {
    EXPECT_EQ(helper(args), std::nullopt) << (args.empty() ? "<none>" : args[0]);
  }
  // Arguments after the flag do not change the result, whereas the same flag in second place
  // selects nothing.
  EXPECT_EQ(helper({"--mft-scan"}), 2);
  EXPECT_EQ(helper({"--mft-scan", "ignored"}), 2);
}
