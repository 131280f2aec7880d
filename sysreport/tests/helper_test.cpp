/*
 * Calls helper_main inside the test process against a fresh temporary folder and checks its exit
 * code together with the report file it leaves. Code 0 goes with a written report, 2 with refused
 * arguments that leave no file, and 3 with a report that already exists and stays as it was.
 */
#include "zelto_sysreport/helper.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zelto_sysreport::helper::helper_main;

// 32 lower-case hex digits; the cases below show that upper-case letters or 31 digits are refused.
constexpr const char* kId = "0123456789abcdef0123456789abcdef";

class Helper : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the chosen name into it in place.
    char pattern[] = "/tmp/sysreport-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // Resolved first, since the helper refuses a folder that is a link, and a linked temporary
    // root must not affect the results.
    dir_ = fs::canonical(pattern).native();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string report_path() const { return dir_ + "/sysreport-" + kId + ".json"; }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_;
};

TEST_F(Helper, WritesTheEmptyReportOnceAndNeverOverwrites) {
  ASSERT_EQ(helper_main({dir_, kId, "7", "security-log,rdp-log"}), 0);
  const std::string first = read(report_path());
  const std::string prefix = R"({"supported":false,"collected_at":)";
  // An assertion that stops the test, because the offsets below are counted from the end of this
  // prefix.
  ASSERT_TRUE(first.starts_with(prefix)) << first;
  // The time is the one part that differs between runs, so the text is cut at the first comma
  // after it and the rest compared exactly.
  const std::size_t after_time = first.find(',', prefix.size());
  EXPECT_EQ(first.substr(after_time),
            R"(,"days":7,"elevated":false,"sections":[],"needs_elevation":[],)"
            R"("unavailable":[],"truncated":[],"findings":[],"ok":[]})");
  EXPECT_GT(std::stoull(first.substr(prefix.size(), after_time - prefix.size())), 1700000000u);

  EXPECT_EQ(helper_main({dir_, kId, "7", "security-log,rdp-log"}), 3);
  EXPECT_EQ(read(report_path()), first);
}

TEST_F(Helper, RefusedArguments) {
  fs::create_directory(dir_ + "/real");
  fs::create_directory_symlink(dir_ + "/real", dir_ + "/link");
  std::ofstream(dir_ + "/file") << "x";
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const std::string sections = "system-log";
  // The day counts mark both ends of the range: 1 and 90 pass, 0 and 91 do not.
  const std::vector<Case> cases = {
      {{dir_, kId, "90", sections}, 0},
      {{dir_ + "/", kId, "1", "security-log,defender-log,system-log,rdp-log"}, 0},
      {{dir_, kId, "0", sections}, 2},
      {{dir_, kId, "91", sections}, 2},
      {{dir_, kId, "+7", sections}, 2},
      {{dir_, kId, "07x", sections}, 2},
      {{dir_, kId, "", sections}, 2},
      {{dir_, "0123456789ABCDEF0123456789abcdef", "7", sections}, 2},
      {{dir_, "0123456789abcdef0123456789abcde", "7", sections}, 2},
      {{dir_, kId, "7", "security-log,security-log"}, 2},
      {{dir_, kId, "7", "security-log,"}, 2},
      {{dir_, kId, "7", ""}, 2},
      {{dir_, kId, "7", "app-log"}, 2},
      {{dir_ + "/link", kId, "7", sections}, 2},
      {{dir_ + "/./real", kId, "7", sections}, 2},
      {{dir_ + "/real/..", kId, "7", sections}, 2},
      {{dir_ + "/file", kId, "7", sections}, 2},
      {{"tmp", kId, "7", sections}, 2},
      {{dir_ + "/a\tb", kId, "7", sections}, 2},
      {{dir_, kId, "7"}, 2},
      {{dir_, kId, "7", sections, "x"}, 2},
  };
  for (const auto& c : cases) {
    // A report left by an earlier accepted case would make the next accepted one return 3, and a
    // refused one look as if it had written a file.
    fs::remove(report_path());
    std::string shown;
    // The brackets keep an empty argument visible in the failure message.
    for (const auto& a : c.args) shown += "[" + a + "] ";
    EXPECT_EQ(helper_main(c.args), c.code) << shown;
    EXPECT_EQ(fs::exists(report_path()), c.code == 0) << shown;
  }
  // The real folder behind the link is accepted.
  EXPECT_EQ(helper_main({dir_ + "/real", kId, "7", sections}), 0);
}

}  // namespace
