/*
 * Builds the list of volumes a user can pick from the system's mount table, and answers questions
 * about the volume a path lies on. from_mounts does the filtering, naming and sorting into kinds,
 * and asks a Probe for what the table doesn't hold, such as free space and labels. covering then
 * picks the deepest mount above a path. mounted reads the table and probes again on each call, and
 * so do of, is_network and the drive_list without arguments. The JSON reply is made from the same
 * list.
 */
#include "zelto_scan/volumes.hpp"

#include "zelto_base/path_text.hpp"

#include <dirent.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace zelto_scan::volumes {
namespace {

using zelto_platform::MountRecord;

// Gives an empty string when the path can't be resolved. realpath allocates the buffer with
// malloc, hence free as the deleter.
std::string canonical(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> p(::realpath(path.c_str(), nullptr), &std::free);
  return p ? std::string(p.get()) : std::string();
}

// udev writes unsafe bytes of a label as \xNN.
std::string udev_unescape(std::string_view s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A full escape takes four characters; a cut-off or non-hex one is copied as it stands. In
    // "My\x20Disk" the digits give 2 * 16 + 0 = 32, a space, and the skip of 3 plus the loop's own
    // step passes the whole escape.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && hex(s[i + 2]) >= 0 &&
        hex(s[i + 3]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 2]) * 16 + hex(s[i + 3])));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// The file-system label of the device behind a mount, from /dev/disk/by-label.
std::string device_label(const MountRecord& m) {
  if (!std::string_view(m.source).starts_with("/dev/")) return {};
  const std::string dev = canonical(m.source);
  // Without this check, a label link that can't be resolved would also give an empty string and
  // match.
  if (dev.empty()) return {};
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> dir(::opendir("/dev/disk/by-label"));
  if (!dir) return {};
  while (const dirent* e = ::readdir(dir.get())) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // Both sides are resolved to the real device path, since the entries here are links and the
    // mount source may be one too.
    if (canonical(std::string("/dev/disk/by-label/") + e->d_name) == dev) {
      return udev_unescape(name);
    }
  }
  return {};
}

// An unset or empty HOME falls back to the user database. An empty result makes from_mounts skip
// its home step.
std::string home_dir() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

// "/mnt/usb/" gives "usb", a text without a slash comes back whole, and "/" gives an empty string.
std::string last_component(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Matches whole path components: "/home" covers "/home" and "/home/ann" but not "/homes". "/" is
// stripped down to nothing and so covers every path.
bool covers(std::string_view mount, std::string_view path) {
  while (!mount.empty() && mount.back() == '/') mount.remove_suffix(1);
  if (mount.empty()) return true;
  return path == mount ||
         (path.starts_with(mount) && path.size() > mount.size() && path[mount.size()] == '/');
}

}  // namespace

std::string_view kind_text(VolumeKind k) {
  switch (k) {
    case VolumeKind::fixed:
      return "fixed";
    case VolumeKind::removable:
      return "removable";
    case VolumeKind::network:
      return "network";
    case VolumeKind::other:
      break;
  }
  return "other";
}

Probe system_probe() {
  Probe p;
  p.space = [](const std::string& mount) { return zelto_platform::fs_space(mount); };
  p.is_dir = [](const std::string& mount) {
    struct stat st;
    return ::stat(mount.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  p.root_label = device_label;
  p.home = home_dir();
  return p;
}

// Needs probe.space and probe.is_dir to be set; root_label and home may be empty. The root mount
// passes the type filters whatever its file system, but like the others it is left out when its
// space is unknown or zero.
std::vector<Volume> from_mounts(const std::vector<MountRecord>& mounts, const Probe& probe) {
  std::vector<Volume> out;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> devices;
  for (const auto& m : mounts) {
    const bool is_root = m.mount_point == "/";
    const bool network = zelto_platform::is_network_fs(m.fs_type);
    if (!is_root) {
      if (zelto_platform::is_virtual_fs(m)) continue;
      if (!network && !zelto_platform::is_block_device(m)) continue;
      // A bind mount of part of a file system (a file such as /etc/hosts in a container).
      if (m.root != "/" && !probe.is_dir(m.mount_point)) continue;
    }
    const std::pair dev{m.dev_major, m.dev_minor};
    bool repeated = false;
    for (const auto& d : devices) repeated = repeated || d == dev;
    // The first usable mount of a device stands for it. The root is listed even if its device came
    // up earlier, so that device can then appear twice.
    if (repeated && !is_root) continue;
    auto sp = probe.space(m.mount_point);
    if (!sp || sp->total == 0) continue;
    // Noted only once the space is known, so a mount that failed the probe doesn't hide a later
    // one of the same device.
    devices.push_back(dev);

    Volume v;
    v.mount = zelto_base::path_text::lossy(m.mount_point);
    v.fs_type = zelto_base::path_text::lossy(m.fs_type);
    v.total_bytes = sp->total;
    v.free_bytes = sp->available;
    // Network is tested first, so a root on a network file system is still shown as network.
    v.kind = network ? VolumeKind::network : is_root ? VolumeKind::fixed : VolumeKind::removable;
    if (is_root) {
      std::string label = probe.root_label ? probe.root_label(m) : std::string();
      // Without a label the root takes the end of its source, so /dev/sda2 is named "sda2".
      v.name = !label.empty() ? label : last_component(m.source);
    } else {
      v.name = zelto_base::path_text::lossy(last_component(m.mount_point));
    }
    out.push_back(std::move(v));
  }
  // The file system holding the home folder is part of the start-up disk too.
  if (!probe.home.empty()) {
    const std::string home = zelto_base::path_text::lossy(probe.home);
    Volume* best = nullptr;
    for (auto& v : out) {
      // The longest mount path wins, and on a tie the later record. For a home of /home/ann with
      // mounts "/" and "/home", the second is chosen and turns from removable to fixed.
      if (covers(v.mount, home) && (!best || v.mount.size() >= best->mount.size())) best = &v;
    }
    if (best && best->kind == VolumeKind::removable) best->kind = VolumeKind::fixed;
  }
  return out;
}

std::vector<Volume> mounted() {
  return from_mounts(zelto_platform::read_mountinfo(), system_probe());
}

// Compares text only, so links and ".." in the path are not resolved. The path gets the same lossy
// conversion as the stored mounts, otherwise names that aren't UTF-8 would not match.
std::optional<Volume> covering(const std::vector<Volume>& volumes, std::string_view path) {
  const std::string text = zelto_base::path_text::lossy(path);
  const Volume* best = nullptr;
  for (const auto& v : volumes) {
    if (covers(v.mount, text) && (!best || v.mount.size() >= best->mount.size())) best = &v;
  }
  if (!best) return std::nullopt;
  return *best;
}

// A path on a mount that from_mounts left out is credited to the nearest listed mount above it.
std::optional<Volume> of(std::string_view path) {
  return covering(mounted(), path);
}

bool is_network(std::string_view path) {
  auto v = of(path);
  return v && v->kind == VolumeKind::network;
}

// Folds ASCII case and compares the whole name, so "VFAT" gives false, while a name not in the
// list gives true.
bool fs_supports_links(std::string_view fs_type) {
  std::string lower(fs_type);
  for (auto& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::string_view fat : {"fat", "vfat", "fat12", "fat16", "fat32", "exfat", "msdos"}) {
    if (lower == fat) return false;
  }
  return true;
}

// The pair holds the total first, then the available bytes.
std::optional<std::pair<std::uint64_t, std::uint64_t>> space(std::string_view path) {
  auto s = zelto_platform::fs_space(path);
  if (!s) return std::nullopt;
  return std::pair{s->total, s->available};
}

// The ordered type keeps the keys in the order written here. push_back in list_drives_reply
// reaches this function through the library's conversion lookup.
void to_json(nlohmann::ordered_json& j, const DriveEntry& d) {
  j = nlohmann::ordered_json{{"path", d.path},          {"label", d.label}, {"fs", d.fs},
                             {"kind", d.kind},          {"total", d.total}, {"free", d.free},
                             {"fast_scan", d.fast_scan}};
}

std::vector<DriveEntry> drive_list(const std::vector<Volume>& volumes) {
  std::vector<DriveEntry> out;
  out.reserve(volumes.size());
  for (const auto& v : volumes) {
    out.push_back(DriveEntry{v.mount, v.name, v.fs_type, std::string(kind_text(v.kind)),
                             v.total_bytes, v.free_bytes, false});
  }
  return out;
}

std::vector<DriveEntry> drive_list() {
  return drive_list(mounted());
}

nlohmann::ordered_json list_drives_reply() {
  // Starts as an array so that a system without volumes answers [] and not null.
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (const auto& d : drive_list()) arr.push_back(d);
  return arr;
}

}  // namespace zelto_scan::volumes
