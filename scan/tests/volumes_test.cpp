/*
 * Checks how mount records become the list of drives, mostly from a fixed mountinfo text and a
 * fake probe instead of the running system. from_mounts filters, names and classifies the records,
 * and covering searches its result for the volume that holds a path. The last test asks for the
 * real list and compares its root row with df, so it depends on the machine it runs on.
 */
#include "zelto_scan/volumes.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zelto_scan::volumes {
namespace {

std::vector<zelto_platform::MountRecord> fixture_mounts() {
  const char* src = std::getenv("ZELTO_SOURCE_DIR");
  // Falls back to the current directory. If the file cannot be opened the text stays empty, and
  // the failure shows only in the later comparisons.
  std::ifstream in(std::string(src ? src : ".") + "/platform/tests/fixtures/mountinfo.txt");
  std::ostringstream ss;
  ss << in.rdbuf();
  return zelto_platform::parse_mountinfo(ss.str());
}

// Sizes follow from the length of the mount path, so each row can be checked: "/" gives 1000 + 1
// total and 10 + 1 free bytes.
Probe fake_probe(std::string home) {
  Probe p;
  p.space = [](const std::string& m) -> std::optional<zelto_platform::FsSpace> {
    if (m == "/boot/efi") return std::nullopt;  // statvfs failing drops the row
    return zelto_platform::FsSpace{1000 + m.size(), 10 + m.size()};
  };
  // A single file can be a mount point as well; such a row is not a drive and must be left out.
  p.is_dir = [](const std::string& m) { return m != "/etc/hosts"; };
  p.root_label = [](const zelto_platform::MountRecord&) { return std::string("Debian"); };
  p.home = std::move(home);
  return p;
}

TEST(Volumes, ListsLocalDisksAndNetworkMountsOnly) {
  auto vs = from_mounts(fixture_mounts(), fake_probe("/home/ann"));
  std::vector<std::string> got;
  for (const auto& v : vs)
    got.push_back(v.mount + "|" + v.name + "|" + std::string(kind_text(v.kind)));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "/|Debian|fixed",
                     "/home|home|fixed",  // holds the home folder
                     "/run/media/ann/My Photos|My Photos|removable",
                     "/mnt/nas|nas|network",
                     "/home/ann/remote|remote|network",
                     "/media/backup\ttab\\x|backup\ttab\\x|removable",
                 }));
  EXPECT_EQ(vs[0].fs_type, "ext4");
  EXPECT_EQ(vs[0].total_bytes, 1001u);
  EXPECT_EQ(vs[0].free_bytes, 11u);
}

TEST(Volumes, HomeOnTheRootFileSystemLeavesOthersRemovable) {
  auto vs = from_mounts(fixture_mounts(), fake_probe("/root"));
  ASSERT_GE(vs.size(), 2u);
  EXPECT_EQ(vs[1].mount, "/home");
  // The same mount was fixed when it held the home folder, so the home path alone decides this.
  EXPECT_EQ(vs[1].kind, VolumeKind::removable);
}

TEST(Volumes, CoveringPicksTheLongestMount) {
  auto vs = from_mounts(fixture_mounts(), fake_probe("/root"));
  EXPECT_EQ(covering(vs, "/mnt/nas/movies")->mount, "/mnt/nas");
  // Only whole path components match: "/mnt/nas" is a prefix of the text but not a parent folder.
  EXPECT_EQ(covering(vs, "/mnt/nas2/x")->mount, "/");
  EXPECT_EQ(covering(vs, "/home/ann/remote/a")->kind, VolumeKind::network);
  EXPECT_EQ(covering(vs, "/home/ann/remotex")->mount, "/home");
  EXPECT_FALSE(covering({}, "/x"));
}

TEST(Volumes, LinkSupportByFileSystem) {
  for (const char* no : {"vfat", "VFAT", "exFAT", "msdos", "fat32", "fat"}) {
    EXPECT_FALSE(fs_supports_links(no)) << no;
  }
  // Names must match completely, so "fatx" is not taken for FAT, and an unknown or empty type
  // counts as supporting links.
  for (const char* yes : {"ext4", "btrfs", "ntfs", "", "fatx"}) {
    EXPECT_TRUE(fs_supports_links(yes)) << yes;
  }
}

TEST(DriveList, ReplyRowsInOrderWithRootMatchingDf) {
  auto reply = list_drives_reply();
  ASSERT_TRUE(reply.is_array());
  const nlohmann::ordered_json* root = nullptr;
  // Iterates by reference, because root keeps a pointer to a row after the loop.
  for (const auto& row : reply) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : row.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "label", "fs", "kind", "total", "free",
                                              "fast_scan"}));
    const std::string path = row["path"];
    // Removable disks may be mounted under /run/media; nothing real lives in the others.
    for (std::string virt : {"/proc", "/sys", "/dev", "/run"}) {
      EXPECT_NE(path, virt);
      if (virt != "/run") {
        EXPECT_FALSE(path.starts_with(virt + "/")) << path;
      }
    }
    if (path == "/") root = &row;
  }
  ASSERT_TRUE(root);
  EXPECT_EQ((*root)["kind"], "fixed");
  EXPECT_EQ((*root)["fast_scan"], false);
  // tail drops the heading line of df, leaving the two numbers.
  FILE* p = ::popen("df -B1 --output=size,avail / | tail -n 1", "r");
  ASSERT_TRUE(p);
  unsigned long long size = 0, avail = 0;
  ASSERT_EQ(std::fscanf(p, "%llu %llu", &size, &avail), 2);
  ::pclose(p);
  EXPECT_EQ((*root)["total"].get<std::uint64_t>(), size);
  const auto free = (*root)["free"].get<std::uint64_t>();
  // Other programs may write between the two readings, so free space may differ by up to 64 MiB.
  // Subtracting the smaller value keeps the unsigned result from wrapping.
  EXPECT_LT(free > avail ? free - avail : avail - free, 64ull << 20);
}

}  // namespace
}  // namespace zelto_scan::volumes
