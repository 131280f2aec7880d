#include "zelto_desktop_lib/plans/running.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;
using zelto_desktop_lib::plans::PlanClaim;
using zelto_desktop_lib::plans::RunningPlans;

struct Dir {
  fs::path path = [] {
    char tmpl[] = "/tmp/zelto-running-XXXXXX";
    return fs::path(::mkdtemp(tmpl));
  }();
  ~Dir() { fs::remove_all(path); }
};

// Two registries on one lock folder stand for two processes on one data folder: flock
// locks of separate opens exclude each other as those of two processes do.
TEST(RunningPlans, AClaimHoldsAcrossRegistriesOnOneFolder) {
  Dir d;
  RunningPlans first(d.path / "locks");
  RunningPlans second(d.path / "locks");
  std::optional<PlanClaim> held;
  held.emplace(first.claim("pln_x").value());
  EXPECT_TRUE(fs::exists(d.path / "locks/plan-pln_x.lock"));
  auto refused = second.claim("pln_x");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().busy);
  EXPECT_EQ(refused.error().detail, "이미 진행 중인 계획입니다: pln_x");
  EXPECT_TRUE(second.claim("pln_y"));  // other plans are free
  EXPECT_FALSE(second.holds("pln_x"));

  held.reset();
  EXPECT_FALSE(fs::exists(d.path / "locks/plan-pln_x.lock"));  // no file left per plan
  EXPECT_TRUE(second.claim("pln_x"));
  EXPECT_TRUE(first.claim("pln_x"));  // the claim above ended with its statement
}

TEST(RunningPlans, ALockFolderThatCannotBeMadeRefusesWithItsReason) {
  Dir d;
  std::ofstream(d.path / "locks") << "a file where the folder belongs";
  RunningPlans plans(d.path / "locks");
  auto refused = plans.claim("pln_x");
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.error().busy);
  EXPECT_TRUE(refused.error().detail.starts_with("계획 잠금 파일을 쓸 수 없습니다: " +
                                                 (d.path / "locks").native()))
      << refused.error().detail;
  EXPECT_FALSE(plans.holds("pln_x"));
}

}  // namespace
