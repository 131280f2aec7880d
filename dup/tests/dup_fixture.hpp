// Files with chosen bytes for the duplicate finder's tests, beside the scan tests' folder
// helpers.
#pragma once

#include "fixture.hpp"

#include "zelto_dup/tree.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zelto_dup::testing {

using zelto_scan::testing::make_dir;
using zelto_scan::testing::run_in_child;
using zelto_scan::testing::TempDir;
using zelto_scan::testing::write_file;

// The same seed and size give the same bytes on each run, because the standard fixes the sequence
// of mt19937. Two files written from one seed are therefore equal copies, and files of other seeds
// differ in content even at equal size.
inline std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

// Returns void because a failing ASSERT leaves only this function; the test is marked as failed,
// but the caller goes on.
inline void write_bytes(const std::string& path, const std::vector<std::uint8_t>& data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  std::size_t off = 0;
  // write may take fewer bytes than asked, so the rest is sent from the new offset. Empty data
  // skips the loop and leaves an empty file.
  while (off < data.size()) {
    const ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    ASSERT_GT(n, 0);
    off += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// Entries as the walk hands them over.
inline zelto_scan::Entry file_entry(std::string_view folder, std::string_view name,
                                    std::uint64_t size,
                                    std::optional<std::uint64_t> modified = std::nullopt) {
  zelto_scan::Entry e;
  e.folder = folder;
  e.name = name;
  e.size = size;
  e.modified = modified;
  e.depth = 1;
  return e;
}
inline zelto_scan::Entry folder_entry(std::string_view parent, std::string_view name) {
  zelto_scan::Entry e = file_entry(parent, name, 0);
  e.is_dir = true;
  return e;
}

// A tree filled by hand, folder by folder.
struct TreeBuilder {
  // Must stay declared before the tree, whose constructor takes it: members are initialised in the
  // order of declaration.
  tree::Context ctx;
  tree::Tree t;
  std::vector<tree::Pending> pending;

  explicit TreeBuilder(std::uint64_t threshold, std::string root = "/r",
                       std::vector<std::string> holding = {})
      : ctx(std::move(holding), threshold), t(std::move(root), ctx) {}

  // Returns the new folder's index, read from the entry that add appends to pending. Use it only
  // for folders the tree records; for others the last entry belongs to an earlier folder.
  std::uint32_t dir(std::uint32_t parent, const std::string& name) {
    const std::string folder = t.path(parent);
    t.add(parent, folder_entry(folder, name), ctx, pending);
    return pending.back().index;
  }
  void file(std::uint32_t parent, const std::string& name, std::uint64_t size,
            std::optional<std::uint64_t> modified = std::nullopt) {
    const std::string folder = t.path(parent);
    t.add(parent, file_entry(folder, name, size, modified), ctx, pending);
  }
};

}  // namespace zelto_dup::testing
