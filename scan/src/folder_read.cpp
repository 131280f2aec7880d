#include "folder_read.hpp"

#include "zelto_scan/path.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>

namespace zelto_scan::detail {
namespace {

bool loops_back(const FolderTask& from, FolderId id) {
  for (const FolderTask* t = &from; t; t = t->up) {
    if (t->id_known && t->id == id) return true;
  }
  return false;
}

}  // namespace

bool Skips::has(std::string_view name) const {
  return std::find(names.begin(), names.end(), name) != names.end();
}

Skips skips_for(std::string_view folder, const std::vector<std::string>& excludes, bool root) {
  Skips s;
  for (const auto& ex : excludes) {
    if (root && path_under(folder, ex)) {
      s.all = true;
      return s;
    }
    auto parent = parent_path(ex);
    if (parent && *parent == folder) {
      s.names.push_back(std::string_view(ex).substr(ex.rfind('/') + 1));
    }
  }
  return s;
}

std::string FolderTask::path() const {
  std::vector<const FolderTask*> chain;
  const FolderTask* t = this;
  while (!t->seed()) {
    chain.push_back(t);
    t = t->up;
  }
  std::string out = t->name;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (out.empty() || out.back() != '/') out.push_back('/');
    out.append((*it)->name);
  }
  return out;
}

std::size_t FolderSummary::bytes_held() const {
  return sizeof(FolderSummary) + children.bytes() + sub_names.capacity() +
         subs.capacity() * sizeof(SubFolder) + kinds.size() * sizeof(kind::KindStat);
}

void read_folder(ReadContext& ctx, Reader& reader, FolderTask& task) {
  reader.found.clear();
  task.summary = std::make_unique<FolderSummary>();
  FolderSummary& s = *task.summary;

  // Below a seed every folder is opened relative to its parent, so depth costs nothing.
  std::expected<zelto_base::UniqueFd, int> fd = std::unexpected(0);
  if (task.parent) {
    fd = zelto_platform::open_dir_at(task.parent->fd.get(), task.name.c_str());
    task.parent.reset();
  } else {
    // The root may be reached through a link the user chose; below it links are entries.
    fd = zelto_platform::open_dir(task.path(), /*follow_last=*/task.root);
  }
  if (!fd) {
    s.open_error = fd.error();
    return;
  }
  if (!task.id_known) {
    auto self = zelto_platform::stat_fd(fd->get());
    if (self) {
      task.id = FolderId{makedev(self->dev_major, self->dev_minor), self->ino};
      task.id_known = true;
      if (task.root) s.self = *self;
    } else if (task.root) {
      s.open_error = self.error();
      return;
    }
  }

  const ScanOptions& o = ctx.options;
  const bool full = ctx.mode == ReadMode::full;
  Skips skips;
  if (!o.excludes.empty()) skips = skips_for(task.path(), o.excludes, task.root);
  s.all_skipped = skips.all;
  const std::uint16_t depth = static_cast<std::uint16_t>(task.depth + 1);
  const bool may_descend = !o.max_depth || depth < *o.max_depth;
  const bool sub_noded = task.noded && (!o.node_depth || depth <= *o.node_depth);
  const bool keep_names = full && task.noded;
  // Sub-folders take their identity from the entry only once a statx in this folder worked:
  // in a folder that may be listed but not searched every statx fails, and each counts.
  const bool entries_tell = task.id_known && ctx.mounts && ctx.mounts->entries_tell(task.id);
  bool searchable = false;
  // Short of descriptors, sub-folders are opened by their path instead.
  const bool share_fd = ctx.open_dirs.load(std::memory_order_relaxed) < ctx.max_open_dirs;
  auto handle = std::make_shared<DirHandle>(std::move(*fd), ctx.open_dirs);
  const int dfd = handle->fd.get();

  bool read_any = false;
  for (;;) {
    if (ctx.stop && ctx.stop->load(std::memory_order_relaxed)) return;
    auto batch = reader.dir.next(dfd);
    if (!batch) {
      if (read_any) {
        s.errors += 1;
      } else {
        s.first_error = batch.error();
      }
      return;
    }
    if (batch->empty()) return;
    read_any = true;
    if (s.all_skipped) continue;
    for (const auto& rec : *batch) {
      if (rec.name == "." || rec.name == "..") continue;
      if (!skips.names.empty() && skips.has(rec.name)) continue;
      zelto_platform::EntryStatus st;
      if (rec.type == DT_DIR && entries_tell && searchable) {
        st.mode = S_IFDIR;
        st.dev_major = major(task.id.dev);
        st.dev_minor = minor(task.id.dev);
        st.ino = rec.ino;
      } else if (!full && rec.type != DT_DIR && rec.type != DT_UNKNOWN) {
        continue;
      } else {
        auto got = zelto_platform::stat_at(dfd, rec.name.data());
        if (!got) {
          s.errors += 1;
          continue;
        }
        searchable = true;
        st = *got;
      }
      const FileStatus status{st.mode, st.size, st.mtime_sec, st.mtime_nsec, st.has_mtime};
      const Entry e = entry_from({}, rec.name, st.mode, &status, depth);
      // Statuses are read without following links, so a link is never a folder here.
      if (e.is_dir) {
        s.dirs += 1;
        if (keep_names) s.children.push_back(rec.name, true);
        SubFolder sub;
        sub.name_at = static_cast<std::uint32_t>(s.sub_names.size());
        sub.name_len = static_cast<std::uint32_t>(rec.name.size());
        s.sub_names.append(rec.name);
        sub.id = FolderId{makedev(st.dev_major, st.dev_minor), st.ino};
        sub.fenced = ctx.fence && ctx.fence->blocks(st.dev_major, st.dev_minor);
        bool enter = !sub.fenced && may_descend;
        if (enter && ctx.stop_at && ctx.stop_at->contains(sub.id)) enter = false;
        // Only a mount point can lead back to a folder above; loops end there.
        const bool mount_point = !task.id_known || sub.id.dev != task.id.dev || st.ino != rec.ino;
        if (enter && mount_point && loops_back(task, sub.id)) enter = false;
        if (enter) {
          FolderTask& t = reader.arena->emplace_back();
          t.up = &task;
          t.name.assign(rec.name);
          if (share_fd) t.parent = handle;
          t.id = sub.id;
          t.id_known = true;
          t.noded = sub_noded;
          t.depth = depth;
          t.lane = reader.lane;
          sub.task = &t;
          reader.found.push_back(&t);
        }
        s.subs.push_back(sub);
      } else if (full) {
        s.files += 1;
        s.bytes += e.size;
        s.newest = newest_of(s.newest, e.modified);
        s.kinds.add(e.is_link ? kind::Kind::info : kind::of(rec.name, e.size), e.size);
        if (keep_names) s.children.push_back(rec.name, false);
      }
    }
  }
}

}  // namespace zelto_scan::detail
