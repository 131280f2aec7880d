// Mounted volumes and the drive list: local block-device file systems and network mounts,
// read afresh from the mount table on every call.
#pragma once

#include "zelto_platform/volumes.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto_scan::volumes {

enum class VolumeKind : std::uint8_t { fixed = 0, removable = 1, network = 2, other = 3 };

// "fixed", "removable", "network", "other".
std::string_view kind_text(VolumeKind k);

struct Volume {
  std::string mount;    // UTF-8 text, invalid bytes replaced
  std::string name;     // display name
  std::string fs_type;  // "ext4", "nfs4" ...
  std::uint64_t total_bytes = 0;
  std::uint64_t free_bytes = 0;
  VolumeKind kind = VolumeKind::removable;
};

// What turning mount records into volumes asks of the system; tests give their own.
struct Probe {
  std::function<std::optional<zelto_platform::FsSpace>(const std::string& mount)> space;
  std::function<bool(const std::string& mount)> is_dir;
  std::function<std::string(const zelto_platform::MountRecord&)> root_label;  // "" if none
  std::string home;  // the user's home folder; its file system counts as the start-up disk
};

// The probe that asks the running system.
Probe system_probe();

// Volumes of a mount table in its order: "/" always; otherwise local block-device and
// network file systems showing their whole file system, each device once, never virtual
// ones and never those of size zero.
std::vector<Volume> from_mounts(const std::vector<zelto_platform::MountRecord>& mounts,
                                const Probe& probe);

std::vector<Volume> mounted();

// The volume holding `path`: the covering mount with the longest mount path.
std::optional<Volume> covering(const std::vector<Volume>& volumes, std::string_view path);
std::optional<Volume> of(std::string_view path);
bool is_network(std::string_view path);

// False for the FAT family and exFAT (any letter case); true otherwise.
bool fs_supports_links(std::string_view fs_type);

// (total, available) bytes of the file system holding `path`.
std::optional<std::pair<std::uint64_t, std::uint64_t>> space(std::string_view path);

// One row of the drive list.
struct DriveEntry {
  std::string path;
  std::string label;
  std::string fs;
  std::string kind;
  std::uint64_t total = 0;
  std::uint64_t free = 0;
  bool fast_scan = false;
};

void to_json(nlohmann::ordered_json& j, const DriveEntry& d);

std::vector<DriveEntry> drive_list(const std::vector<Volume>& volumes);
std::vector<DriveEntry> drive_list();

// The reply of `list_drives`: a JSON array of drive rows.
nlohmann::ordered_json list_drives_reply();

}  // namespace zelto_scan::volumes
