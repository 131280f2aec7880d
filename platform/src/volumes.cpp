/*
 * Turns the kernel's mount table into records and answers questions about them: whether a mount is
 * virtual, on the network or backed by a block device, and how much space a path has.
 * read_mountinfo fetches the text and parse_mountinfo splits it into lines and fields, undoing the
 * escapes only after the split. The classifiers work from the type, source, device number and
 * mount point alone and touch no disk; only fs_space asks the file system.
 */
#include "zelto_platform/volumes.hpp"

#include <sys/statvfs.h>

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>

namespace zelto_platform {
namespace {

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  auto is_oct = [](char c) { return c >= '0' && c <= '7'; };
  for (std::size_t i = 0; i < s.size(); ++i) {
    // For example "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. A backslash without three octal
    // digits after it is kept as it is.
    if (s[i] == '\\' && i + 3 < s.size() && is_oct(s[i + 1]) && is_oct(s[i + 2]) &&
        is_oct(s[i + 3])) {
      int v = (s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0');
      // Three octal digits reach 511, more than a byte holds, so "\777" stays as literal text.
      if (v < 256) {
        out.push_back(static_cast<char>(v));
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// Runs of spaces count as one separator, so no part is empty. The parts are views into line and
// are valid only as long as its text is.
std::vector<std::string_view> split_spaces(std::string_view line) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::size_t end = line.find(' ', i);
    if (end == std::string_view::npos) end = line.size();
    parts.push_back(line.substr(i, end - i));
    i = end;
  }
  return parts;
}

// Succeeds only if all of s is a number that fits. On false, out may already have changed: "8x"
// stores 8 before the check of the end fails.
bool parse_u32(std::string_view s, std::uint32_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// The slash check keeps siblings apart: "/run/user" is under "/run", but "/runner" is not.
bool under_dir(std::string_view path, std::string_view dir) {
  return path == dir ||
         (path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/');
}

}  // namespace

std::vector<MountRecord> parse_mountinfo(std::string_view text) {
  std::vector<MountRecord> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    // id parent major:minor root mount-point options [optional fields...] - type source super
    auto f = split_spaces(line);
    // Six fields before the optional ones, the dash and three after it make ten at the least.
    if (f.size() < 10) continue;
    // The number of optional fields varies, so the dash is searched for from the first place it
    // can stand, and type and source are counted from there.
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 2 >= f.size()) continue;
    MountRecord m;
    auto colon = f[2].find(':');
    if (colon == std::string_view::npos) continue;
    // A line with a malformed number is skipped and the rest of the table is still read.
    if (!parse_u32(f[0], m.id) || !parse_u32(f[1], m.parent) ||
        !parse_u32(f[2].substr(0, colon), m.dev_major) ||
        !parse_u32(f[2].substr(colon + 1), m.dev_minor)) {
      continue;
    }
    m.root = unescape(f[3]);
    m.mount_point = unescape(f[4]);
    m.fs_type = unescape(f[dash + 1]);
    m.source = unescape(f[dash + 2]);
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<MountRecord> read_mountinfo() {
  std::ifstream in("/proc/self/mountinfo", std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return parse_mountinfo(ss.str());
}

bool is_virtual_fs(const MountRecord& m) {
  static constexpr std::array<std::string_view, 19> kVirtual = {
      "proc",    "sysfs",       "devtmpfs", "devpts",   "overlay",   "squashfs", "debugfs",
      "tracefs", "securityfs",  "bpf",      "fusectl",  "configfs",  "mqueue",   "hugetlbfs",
      "autofs",  "binfmt_misc", "pstore",   "efivarfs", "rpc_pipefs"};
  const std::string_view t = m.fs_type;
  // The prefix covers both "cgroup" and "cgroup2".
  if (t.starts_with("cgroup")) return true;
  for (auto v : kVirtual) {
    if (t == v) return true;
  }
  // Memory file systems are judged by where they are mounted: a tmpfs on /dev/shm is virtual, one
  // on /tmp is not.
  if (t == "tmpfs" || t == "ramfs") {
    for (std::string_view dir : {"/run", "/dev", "/proc", "/sys"}) {
      if (under_dir(m.mount_point, dir)) return true;
    }
  }
  return false;
}

bool is_network_fs(std::string_view t) {
  return t.starts_with("nfs") || t == "cifs" || t == "smb3" || t == "smbfs" || t == "9p" ||
         t == "sshfs" || t == "fuse.sshfs" || t == "ceph" || t == "glusterfs" ||
         t == "fuse.glusterfs";
}

bool folders_share_device(std::string_view t) {
  static constexpr std::array<std::string_view, 10> kPlain = {
      "ext2", "ext3", "ext4", "xfs", "tmpfs", "ramfs", "f2fs", "vfat", "exfat", "jfs"};
  for (auto p : kPlain) {
    if (t == p) return true;
  }
  return false;
}

bool is_block_device(const MountRecord& m) {
  // Some disk file systems, btrfs among them, report major number 0, so a source under /dev/
  // counts as well.
  return m.dev_major != 0 || std::string_view(m.source).starts_with("/dev/");
}

std::optional<FsSpace> fs_space(std::string_view path) {
  // c_str() would end at the NUL and the answer would be for a different, shorter path.
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  std::string p(path);
  struct statvfs sv;
  if (::statvfs(p.c_str(), &sv) != 0) return std::nullopt;
  // Block counts are in units of f_frsize; f_bsize is used only when that is 0. With 4096 and 1000
  // blocks the total is 4,096,000 bytes.
  const std::uint64_t frsize = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
  FsSpace s{frsize * sv.f_blocks, frsize * sv.f_bavail};
  // File systems such as proc report no blocks, so they have no space to speak of.
  if (s.total == 0) return std::nullopt;
  return s;
}

}  // namespace zelto_platform
