#include "zelto_scan/mount_points.hpp"

#include "zelto_scan/path.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace zelto_scan {

MountPoints MountPoints::from_mounts(const std::vector<zelto_platform::MountRecord>& mounts) {
  MountPoints m;
  for (const auto& r : mounts) {
    if (zelto_platform::folders_share_device(r.fs_type)) {
      m.plain_devices_.insert(makedev(r.dev_major, r.dev_minor));
    }
  }
  for (const auto& r : mounts) {
    const std::string at = normal_path(r.mount_point);
    const auto parent = parent_path(at);
    if (!parent) continue;  // "/" has no parent to hide it in
    struct stat st {};
    if (::stat(std::string(*parent).c_str(), &st) != 0) {
      // A parent this process cannot reach by its path is one the walk cannot list either.
      if (errno == EACCES || errno == ENOENT || errno == ENOTDIR || errno == ELOOP) continue;
      return MountPoints{};
    }
    m.holders_.insert(FolderId{st.st_dev, st.st_ino});
  }
  return m;
}

MountPoints MountPoints::from_system() {
  return from_mounts(zelto_platform::read_mountinfo());
}

}  // namespace zelto_scan
