// The flat folder tree of one duplicate search: one Dir per folder with its counts, the
// files large enough to compare one by one, and after roll_up a 128-bit signature per
// folder over the names and sizes below it. Folders with equal signatures may be equal;
// the grouping step confirms them by reading their contents. Names are kept as their raw
// bytes so that every path built from the tree names the folder that was walked.
#pragma once

#include <zelto_scan/tree.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zelto_dup {

__extension__ typedef unsigned __int128 u128;

}  // namespace zelto_dup

namespace zelto_dup::tree {

// Project marker files found directly in a folder.
inline constexpr std::uint8_t kPackageJson = 0x01;
inline constexpr std::uint8_t kCargoToml = 0x02;
inline constexpr std::uint8_t kPyvenvCfg = 0x04;
inline constexpr std::uint8_t kGradle = 0x08;
inline constexpr std::uint8_t kPodfile = 0x10;

// The marker bit of a file name (ASCII case folded), 0 for any other name.
std::uint8_t marker_of(std::string_view name);

struct Dir {
  std::optional<std::uint64_t> newest;  // newest file time below; none counts as oldest
  std::string name;                     // the folder's own name, raw bytes
  u128 sig = 0;             // the sum of the direct files' digests; the signature after roll_up
  std::uint64_t files = 0;  // direct files
  std::uint64_t total_files = 0;  // direct files; the whole subtree's after roll_up
  std::uint64_t bytes = 0;        // direct files' bytes; the whole subtree's after roll_up
  std::uint32_t parent = 0;       // the root's is not used
  bool blocked = false;  // never offered: holds or is a holding folder, or was not read whole
  std::uint8_t markers = 0;
};

struct BigFile {
  std::optional<std::uint64_t> modified;
  std::string name;  // raw bytes
  std::uint64_t size = 0;
  std::uint32_t dir = 0;
};

// What every add of one search shares: the holding folders and the big-file threshold.
class Context {
 public:
  Context(std::vector<std::string> holding, std::uint64_t threshold);

  const std::vector<std::string>& holding() const { return holding_; }
  std::uint64_t threshold() const { return threshold_; }
  // Whether a holding folder lies at or under `path`, components compared exactly.
  bool reaches_hold(std::string_view path) const;

 private:
  std::vector<std::string> holding_;
  std::uint64_t threshold_;
  std::unordered_set<std::string> keys_;  // every holding folder and each of its ancestors
};

// A folder the walk still has to read, with its index in the tree.
struct Pending {
  std::string path;
  std::uint32_t index = 0;
};

// A tree holds at most this many folders, the root included.
inline constexpr std::uint64_t kMaxDirs = std::uint64_t{1} << 32;

class Tree {
 public:
  // The root folder alone, blocked when a holding folder lies at or under it.
  Tree(std::string root, const Context& context);

  const std::string& root() const { return root_; }
  const std::vector<Dir>& dirs() const { return dirs_; }
  std::vector<Dir>& dirs() { return dirs_; }
  const std::vector<BigFile>& big() const { return big_; }
  std::uint64_t files() const { return files_; }
  std::uint64_t dir_count() const { return dir_count_; }  // the root not counted
  std::uint64_t bytes() const { return bytes_; }

  // Records one entry met under folder `parent`. Links are ignored; a ".zelto-hold" folder
  // blocks its parent and is left out; every folder added is appended to `pending`.
  void add(std::uint32_t parent, const zelto_scan::Entry& entry, const Context& context,
           std::vector<Pending>& pending);

  // Signs every folder and sums counts, bytes, times and blocks up to the root. Once.
  void roll_up();

  // The root joined with the names from the root's child down to `index`.
  std::string path(std::uint32_t index) const;
  std::string file_path(const BigFile& file) const;

 private:
  std::string root_;
  std::vector<Dir> dirs_;
  std::vector<BigFile> big_;
  std::uint64_t files_ = 0;
  std::uint64_t dir_count_ = 0;
  std::uint64_t bytes_ = 0;
};

// The 128-bit digest of one file: its lower-cased name and its size.
u128 file_digest(std::string_view lower_name, std::uint64_t size);

}  // namespace zelto_dup::tree
