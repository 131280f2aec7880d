// The pre-flight check: what stands in the way of a list of operations, found by reading
// the file system only. It never fails; what it cannot read becomes an issue, a skipped
// test or 0 bytes, and the caller decides what an issue means.
#pragma once

#include "zelto_fsops/check/issue.hpp"
#include "zelto_fsops/op.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zelto_fsops::check {

struct Options {
  // Folders protected with everything in them besides the system's own: the program's
  // data folder. Nothing that holds one may be moved or renamed either.
  std::vector<Path> protected_folders;
  // The folder a plan must stay in (the renamer's): a destination that leaves it, as
  // written or once the links on its way are resolved, is outside_folder.
  std::optional<Path> stay_inside;
};

// The issues of every operation, those of one operation in the order its tests ran, by
// operation index. The mount table is read once. Each operation is checked against the
// disk as the operations before it would leave it: a source an earlier step took away is
// missing, a destination an earlier step made exists. A destination at or inside its own
// source is destination_inside_source, and one whose nearest existing folder is a file
// is destination_exists on that file. Volumes are looked up where paths really lead. Needs
// for room on one destination volume add up: the operation whose bytes would take the sum
// past what 110 % allows gets insufficient_space, and its bytes are not counted for those
// after it.
std::vector<Issue> check_ops(const std::vector<Op>& ops, const Options& options = {});

// The apparent size in bytes of a file, or of every file in a folder tree (hard links once
// per link, links never followed); what cannot be read counts 0.
std::uint64_t tree_size(const Path& path);

// A system location or a protected folder, or at or below one: by the path as written and
// by where its deepest existing ancestor really is, so a link into /etc does not hide it.
bool is_protected(const Path& path, const Options& options = {});

// The path mentions a folder a cloud service keeps in step (any letter case).
bool is_cloud_synced(const Path& path);

// True when `free` bytes hold `needed` with a tenth to spare: free × 10 ≥ needed × 11,
// computed without overflow.
bool enough_room(std::uint64_t free, std::uint64_t needed);

// A new name that cannot be one file name: empty, "." or "..", over 255 bytes, or holding
// NUL or one of / \ : * ? " < > |.
bool invalid_name(std::string_view name);

}  // namespace zelto_fsops::check
