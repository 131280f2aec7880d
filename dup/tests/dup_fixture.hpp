// Files with chosen bytes for the duplicate finder's tests, beside the scan tests' folder
// helpers.
#pragma once

#include "fixture.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zelto_dup::testing {

using zelto_scan::testing::make_dir;
using zelto_scan::testing::run_in_child;
using zelto_scan::testing::TempDir;
using zelto_scan::testing::write_file;

inline std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

inline void write_bytes(const std::string& path, const std::vector<std::uint8_t>& data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  std::size_t off = 0;
  while (off < data.size()) {
    const ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    ASSERT_GT(n, 0);
    off += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace zelto_dup::testing
