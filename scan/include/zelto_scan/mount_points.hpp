// When a sub-folder's directory entry tells the walk all it needs, so that no statx is spent on
// it: its kind (d_type), its device (the parent's) and its inode (d_ino). That holds on common
// local file systems for every folder that is not a mount point.
#pragma once

#include "zelto_scan/tree.hpp"

#include "zelto_platform/volumes.hpp"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace zelto_scan {

class MountPoints {
 public:
  // Knows nothing, so every sub-folder is stat'ed.
  MountPoints() = default;

  // From a mount table: the devices whose file system keeps the rules, and the folders that
  // hold a mount point (found with a stat of each mount point's parent). When a parent cannot
  // be stat'ed, nothing is trusted.
  static MountPoints from_mounts(const std::vector<zelto_platform::MountRecord>& mounts);
  static MountPoints from_system();

  // True when the sub-folders found in `folder` may be taken from their directory entries.
  bool entries_tell(FolderId folder) const {
    return plain_devices_.contains(folder.dev) && !holders_.contains(folder);
  }

 private:
  std::unordered_set<std::uint64_t> plain_devices_;
  std::unordered_set<FolderId, FolderIdHash> holders_;
};

}  // namespace zelto_scan
