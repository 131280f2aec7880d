#include "zelto_scan/walk.hpp"

#include "zelto_scan/path.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace zelto_scan {
namespace {

std::uint64_t device_key(std::uint32_t major, std::uint32_t minor) {
  return (static_cast<std::uint64_t>(major) << 32) | minor;
}

std::error_code sys_error(int err) {
  return {err, std::system_category()};
}

// The names directly inside `folder` that an exclude names; `all` when the folder itself is
// excluded (only possible for the root, since excluded folders are never queued).
struct Skips {
  bool all = false;
  std::vector<std::string_view> names;

  bool has(std::string_view name) const {
    for (auto n : names) {
      if (n == name) return true;
    }
    return false;
  }
};

Skips skips_for(std::string_view folder, const std::vector<std::string>& excludes, bool root) {
  Skips s;
  for (const auto& ex : excludes) {
    if (root && path_under(folder, ex)) {
      s.all = true;
      return s;
    }
    auto parent = parent_path(ex);
    if (parent && *parent == folder)
      s.names.push_back(std::string_view(ex).substr(ex.rfind('/') + 1));
  }
  return s;
}

}  // namespace

Fence Fence::from_mounts(const std::vector<zelto_platform::MountRecord>& mounts) {
  Fence f;
  std::optional<std::uint64_t> root_dev;
  for (const auto& m : mounts) {
    if (m.mount_point == "/") root_dev = device_key(m.dev_major, m.dev_minor);
  }
  for (const auto& m : mounts) {
    const auto key = device_key(m.dev_major, m.dev_minor);
    if (zelto_platform::is_virtual_fs(m) && key != root_dev) f.devices_.insert(key);
  }
  return f;
}

Fence Fence::from_system() {
  return from_mounts(zelto_platform::read_mountinfo());
}

bool Fence::blocks(std::uint32_t dev_major, std::uint32_t dev_minor) const {
  return devices_.contains(device_key(dev_major, dev_minor));
}

std::expected<void, std::error_code> Walker::step(TreeScan& scan) {
  auto& queue = scan.walk.queue;
  if (queue.empty()) {
    scan.done = true;
    return {};
  }
  const QueuedFolder folder = std::move(queue.back());
  queue.pop_back();
  const bool root = std::exchange(scan.at_root, false);

  auto fd = zelto_platform::open_dir(folder.path, /*follow_last=*/root);
  if (!fd) {
    if (root) return std::unexpected(sys_error(fd.error()));
    scan.walk.errors += 1;
    return {};
  }
  if (root) {
    auto self = zelto_platform::stat_fd(fd->get());
    if (!self) return std::unexpected(sys_error(self.error()));
    if (fence_.blocks(self->dev_major, self->dev_minor)) {
      return std::unexpected(std::make_error_code(std::errc::operation_not_supported));
    }
    scan.seen.insert(FolderId{makedev(self->dev_major, self->dev_minor), self->ino});
  }

  const Skips skips = skips_for(folder.path, scan.options.excludes, root);
  const std::uint16_t depth = static_cast<std::uint16_t>(folder.depth + 1);
  bool read_any = false;
  for (;;) {
    auto batch = reader_.next(fd->get());
    if (!batch) {
      if (root && !read_any) return std::unexpected(sys_error(batch.error()));
      scan.walk.errors += 1;
      break;
    }
    if (batch->empty()) break;
    read_any = true;
    if (skips.all) continue;
    for (const auto& rec : *batch) {
      if (rec.name == "." || rec.name == "..") continue;
      if (!skips.names.empty() && skips.has(rec.name)) continue;
      auto st = zelto_platform::stat_at(fd->get(), rec.name.data());
      if (!st) {
        scan.walk.errors += 1;
        continue;
      }
      const FileStatus status{st->mode, st->size, st->mtime_sec, st->mtime_nsec, st->has_mtime};
      const Entry entry = entry_from(folder.path, rec.name, st->mode, &status, depth);
      bool may_enter = false;
      if (entry.is_dir && !entry.is_link && !fence_.blocks(st->dev_major, st->dev_minor)) {
        may_enter =
            scan.seen.insert(FolderId{makedev(st->dev_major, st->dev_minor), st->ino}).second;
      }
      scan.visit(entry, may_enter);
    }
  }
  return {};
}

std::expected<bool, std::error_code> Walker::run(TreeScan& scan, const Checkpoint& checkpoint) {
  while (!scan.done) {
    if (auto r = step(scan); !r) return std::unexpected(r.error());
    if (scan.done) break;
    const std::uint64_t step_no = (scan.tree.totals.dirs + scan.tree.totals.files) / 4096;
    if (step_no != scan.tree.totals.tick) {
      scan.tree.totals.tick = step_no;
      if (checkpoint && !checkpoint(scan)) return false;
    }
  }
  return true;
}

}  // namespace zelto_scan
