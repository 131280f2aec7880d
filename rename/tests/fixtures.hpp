// The metadata fixtures made by real tools (make_fixtures.sh), shared by the test
// processes of one build, and exiftool's reading of them as the oracle.
#pragma once

#include <gtest/gtest.h>
#include <zelto_testsupport/command.hpp>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace rename_test {

using zelto_testsupport::run_command;
using zelto_testsupport::shell_quoted;

// The fixture folder, made on first use.
inline const std::filesystem::path& fixtures() {
  static std::filesystem::path dir;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::filesystem::path script =
        std::filesystem::path(ZELTO_RENAME_TESTS_DIR) / "make_fixtures.sh";
    dir = std::filesystem::current_path() / "meta-fixtures";
    const int rc =
        std::system((shell_quoted(script.string()) + " " + shell_quoted(dir.string())).c_str());
    if (rc != 0) ADD_FAILURE() << "making the fixtures failed: " << script;
  });
  return dir;
}

inline std::string fixture(const std::string& name) {
  return (fixtures() / name).string();
}

// exiftool's value of one tag ("-Model", "-GPSLatitude#" for the number), without the
// line end; empty when it has none.
inline std::string exiftool(const std::string& tag, const std::string& file) {
  auto out = run_command("exiftool -s3 " + tag + " " + shell_quoted(file));
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace rename_test
