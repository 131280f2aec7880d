#include "zelto_desktop_lib/scan/after_change.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelto_desktop_lib {
namespace {

namespace fs = std::filesystem;

TEST(ScanAfterChange, ACancelOrNewerScanWhileLookingGivesCancelled) {
  char tmpl[] = "/tmp/zelto-sac-XXXXXX";
  const fs::path dir = ::mkdtemp(tmpl);
  {
    AppState state(dir);
    view::ScanView v;
    v.root = dir.native();
    v.scanned_at = 1000;
    ASSERT_TRUE(state.cache.lock()->put({zelto_scan::DirNode{}}, 4, v));
    for (const bool cancel : {false, true}) {
      // The clock is read in the middle of the lookup: the moment a cancel can come in.
      state.wall_clock = [&] {
        if (cancel) state.cancel_scan();
        return std::uint64_t{1001};
      };
      auto got = scan_after_change(state, dir);
      if (cancel) {
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().code, "scan-cancelled");
      } else {
        ASSERT_TRUE(got.has_value());
        EXPECT_TRUE(got->cached);
      }
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zelto_desktop_lib
