/*
 * Checks the mount table parser, the classification of mounts and the free-space query. Parsing
 * and classification run on a recorded table, so the expected ids, device numbers and counts must
 * change together with that fixture. The other tests use the running system and assert only what
 * holds on any machine with a mounted root.
 */
#include "zelto_platform/volumes.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace zelto_platform {
namespace {

// Falls back to the working directory when the variable isn't set. A file that can't be opened
// gives an empty string, which then fails the count of records.
std::string fixture() {
  const char* src = std::getenv("ZELTO_SOURCE_DIR");
  std::string root = src ? src : ".";
  std::ifstream in(root + "/platform/tests/fixtures/mountinfo.txt", std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The result points into the vector, so the vector must outlive it and stay unchanged. The first
// match wins; null means no such mount.
const MountRecord* find(const std::vector<MountRecord>& ms, std::string_view mount) {
  for (const auto& m : ms) {
    if (m.mount_point == mount) return &m;
  }
  return nullptr;
}

TEST(Mountinfo, ParsesFieldsAndUndoesEscapes) {
  auto ms = parse_mountinfo(fixture());
  ASSERT_EQ(ms.size(), 21u);  // the two malformed lines are dropped
  const auto* root = find(ms, "/");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->id, 28u);
  EXPECT_EQ(root->parent, 1u);
  EXPECT_EQ(root->dev_major, 259u);
  EXPECT_EQ(root->dev_minor, 2u);
  EXPECT_EQ(root->root, "/");
  EXPECT_EQ(root->fs_type, "ext4");
  EXPECT_EQ(root->source, "/dev/nvme0n1p2");
  // The kernel writes a blank as \040, a tab as \011 and a backslash as \134; the parser must turn
  // them back for these lookups to match.
  EXPECT_TRUE(find(ms, "/run/media/ann/My Photos"));
  EXPECT_TRUE(find(ms, "/media/backup\ttab\\x"));
  EXPECT_EQ(find(ms, "/etc/hosts")->root, "/var/lib/docker/hosts");
}

TEST(Mountinfo, ClassifiesVirtualNetworkAndBlockMounts) {
  auto ms = parse_mountinfo(fixture());
  struct Case {
    const char* mount;
    bool is_virtual;
    bool network;
    bool block;
  };
  // The three flags are independent: the snap mount is both virtual and on a block device, while
  // gvfs is none of them. A path under /run isn't virtual by that alone, as /run/media shows.
  const Case cases[] = {
      {"/sys", true, false, false},
      {"/proc", true, false, false},
      {"/dev", true, false, false},
      {"/dev/pts", true, false, false},
      {"/run", true, false, false},
      {"/run/user/1000", true, false, false},
      {"/sys/kernel/security", true, false, false},
      {"/sys/fs/cgroup", true, false, false},
      {"/proc/sys/fs/binfmt_misc", true, false, false},
      {"/snap/core/1234", true, false, true},
      {"/var/lib/docker/overlay2/abc/merged", true, false, false},
      {"/", false, false, true},
      {"/boot/efi", false, false, true},
      {"/home", false, false, true},  // btrfs reports an anonymous device number
      {"/tmp", false, false, false},  // tmpfs outside /run and /dev holds real files
      {"/run/media/ann/My Photos", false, false, true},
      {"/mnt/nas", false, true, false},
      {"/home/ann/remote", false, true, false},
      {"/run/user/1000/gvfs", false, false, false},
  };
  for (const auto& c : cases) {
    const auto* m = find(ms, c.mount);
    ASSERT_TRUE(m) << c.mount;
    EXPECT_EQ(is_virtual_fs(*m), c.is_virtual) << c.mount;
    EXPECT_EQ(is_network_fs(m->fs_type), c.network) << c.mount;
    EXPECT_EQ(is_block_device(*m), c.block) << c.mount;
  }
}

TEST(Mountinfo, ReadsThisProcessTable) {
  auto ms = read_mountinfo();
  ASSERT_FALSE(ms.empty());
  EXPECT_TRUE(find(ms, "/"));
}

// df is the reference for sizes: both come from statvfs with the fragment size.
TEST(FsSpace, RootMatchesDf) {
  auto s = fs_space("/");
  ASSERT_TRUE(s);
  // -B1 makes df print bytes, and tail drops its heading line so that fscanf meets only the two
  // numbers.
  FILE* p = ::popen("df -B1 --output=size,avail / | tail -n 1", "r");
  ASSERT_TRUE(p);
  unsigned long long size = 0, avail = 0;
  int got = std::fscanf(p, "%llu %llu", &size, &avail);
  ::pclose(p);
  ASSERT_EQ(got, 2);
  EXPECT_EQ(s->total, size);
  // Both values are unsigned, so the smaller is taken from the larger; the other way round would
  // wrap to a huge number.
  const auto diff = s->available > avail ? s->available - avail : avail - s->available;
  EXPECT_LT(diff, 64ull << 20);  // other processes may write meanwhile
}

TEST(FsSpace, RefusesBadPaths) {
  // The explicit length keeps the NUL inside the path. Cut off there, it would read as "/" and
  // succeed.
  EXPECT_FALSE(fs_space(std::string_view("/\0x", 3)));
  EXPECT_FALSE(fs_space("/no/such/path/at/all"));
}

}  // namespace
}  // namespace zelto_platform
