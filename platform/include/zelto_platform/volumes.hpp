// The mount table (/proc/self/mountinfo) and file-system sizes (statvfs).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_platform {

// One line of mountinfo. Paths are raw bytes with the kernel's octal escapes undone.
struct MountRecord {
  std::uint32_t id = 0;
  std::uint32_t parent = 0;
  std::uint32_t dev_major = 0;
  std::uint32_t dev_minor = 0;
  std::string root;         // the part of the file system this mount shows ("/" for all of it)
  std::string mount_point;  // where it is mounted
  std::string fs_type;      // "ext4", "fuse.sshfs" ...
  std::string source;       // "/dev/sda1", "server:/export", "proc" ...
};

// Parses mountinfo text; malformed lines are skipped.
std::vector<MountRecord> parse_mountinfo(std::string_view text);

// The current process's mount table; empty when it cannot be read.
std::vector<MountRecord> read_mountinfo();

// Kernel and pseudo file systems that are neither listed as drives nor walked into. tmpfs
// counts as virtual only under /run, /dev, /proc and /sys; elsewhere (/tmp) it holds files.
bool is_virtual_fs(const MountRecord& m);

// File systems whose data lives on another machine.
bool is_network_fs(std::string_view fs_type);

// File systems on which every sub-folder that is not a mount point lies on its parent's device
// and getdents's d_ino is the inode number statx would give. Others (btrfs subvolumes, overlay,
// network and FUSE file systems) may break either rule.
bool folders_share_device(std::string_view fs_type);

// True when the mount is backed by a local block device.
bool is_block_device(const MountRecord& m);

struct FsSpace {
  std::uint64_t total = 0;      // f_frsize × f_blocks
  std::uint64_t available = 0;  // f_frsize × f_bavail
};

// statvfs of a path; none when it holds a NUL byte, the call fails or the size is zero.
std::optional<FsSpace> fs_space(std::string_view path);

}  // namespace zelto_platform
