/*
 * Reads folders from disk and fills a TreeScan, taking the next folder from the end of its queue
 * so that the walk goes depth first. step reads one folder itself and visits its entries one at a
 * time. run lets a pool read ahead and merges one summary per folder on the calling thread, in
 * queue order. Both use the fence to stay out of virtual file systems and the seen set to enter a
 * folder once. The state lives in the scan, so a stopped walk can go on later; if its seen set is
 * empty by then, restore_seen rebuilds it first.
 */
#include "zelto_scan/walk.hpp"

#include "folder_read.hpp"
#include "work_pool.hpp"
#include "zelto_platform/cpus.hpp"
#include "zelto_platform/ioprio.hpp"
#include "zelto_scan/path.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <limits>
#include <span>

namespace zelto_scan {
namespace {

// The major number fills the upper 32 bits, so two devices can't share a key: 8:1 becomes 8 * 2^32
// + 1 = 34359738369.
std::uint64_t device_key(std::uint32_t major, std::uint32_t minor) {
  return (static_cast<std::uint64_t>(major) << 32) | minor;
}

std::error_code sys_error(int err) {
  return {err, std::system_category()};
}

// Device and inode identify a folder whatever path leads to it, which is how loops and second
// mounts of the same folder are noticed.
FolderId id_of(const zelto_platform::EntryStatus& st) {
  return FolderId{makedev(st.dev_major, st.dev_minor), st.ino};
}

constexpr std::size_t kNoNode = std::numeric_limits<std::size_t>::max();

// A queued folder as the assembly sees it: who reads it, and the node its entries go to
// (`direct` when that is the folder's own node), as add() would find it.
struct Queued {
  // Null when no reader has taken the folder; run then seeds it by path.
  detail::FolderTask* task = nullptr;
  std::size_t node = kNoNode;
  bool direct = false;
};

// The same climb as in add(): direct holds only if the folder itself has a node. The task is left
// for the caller to fill in.
Queued nearest_node(const Tree& tree, std::string_view folder) {
  std::optional<std::string_view> at = folder;
  for (bool first = true; at; first = false, at = parent_path(*at)) {
    auto it = tree.index.find(std::string(*at));
    if (it != tree.index.end()) return Queued{nullptr, it->second, first};
  }
  return Queued{};
}

// Open folders kept for sub-folders still to be read: half of what the process may open.
int max_open_dirs() {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 512;
  // A limit of 1024 gives 512, a limit of 20 is raised from 10 to 16, and a very large one stops
  // at 8192, which also keeps the value within int.
  return static_cast<int>(std::clamp<rlim_t>(r.rlim_cur / 2, 16, 8192));
}

// Puts one folder's summary into the tree: what step() does entry by entry, as sums.
std::expected<void, std::error_code> put_folder(TreeScan& scan, const Fence& fence,
                                                const QueuedFolder& folder, const Queued& q,
                                                bool root, std::vector<Queued>& queued,
                                                detail::WorkPool& pool) {
  // The summary must be ready, so run calls pool.complete before this function.
  detail::FolderSummary& s = *q.task->summary;
  Walk& walk = scan.walk;
  if (s.open_error || s.first_error) {
    // A root that can't be read ends the scan with its error; further down, the folder counts as
    // one error and the walk goes on.
    if (root) return std::unexpected(sys_error(s.open_error ? s.open_error : s.first_error));
    walk.errors += 1;
    return {};
  }
  if (root) {
    const FolderId self = q.task->id;
    // Checked before anything is counted. The root's id then goes into seen, so a path leading
    // back to it is not entered again.
    if (fence.blocks(major(self.dev), minor(self.dev))) {
      return std::unexpected(std::make_error_code(std::errc::operation_not_supported));
    }
    scan.seen.insert(self);
  }
  walk.errors += s.errors;
  if (s.all_skipped) return {};
  walk.dirs += s.dirs;
  walk.files += s.files;
  walk.bytes += s.bytes;

  Tree& tree = scan.tree;
  // With no node above, the tree takes nothing, just as add() drops such entries; the walk counts
  // above still include them.
  if (q.node != kNoNode) {
    tree.totals.dirs += s.dirs;
    tree.totals.files += s.files;
    tree.totals.bytes += s.bytes;
    // This reference must not be used past this block: add_node below can grow the vector and move
    // its nodes.
    DirNode& node = tree.nodes[q.node];
    if (q.direct) {
      if (node.children.empty()) {
        node.children = std::move(s.children);
      } else {
        node.children.append(s.children);
      }
    }
    node.files += s.files;
    node.bytes += s.bytes;
    node.newest = newest_of(node.newest, s.newest);
    node.kinds.merge(s.kinds);
  }

  const ScanOptions& o = scan.options;
  const auto depth = static_cast<std::uint16_t>(folder.depth + 1);
  // Matches the rule in add(): a node needs its real parent's node and a depth within node_depth.
  const bool noded = q.direct && (!o.node_depth || depth <= *o.node_depth);
  const bool queueable = !o.max_depth || depth < *o.max_depth;
  for (const detail::SubFolder& sub : s.subs) {
    std::string path;
    // Starts with this folder's node and direct off, so a sub-folder without a node passes its
    // sums to the nearest ancestor that has one.
    Queued next{sub.task, q.node, false};
    if (noded) {
      path = join_path(folder.path, s.name(sub));
      next.node = tree.add_node(q.node, path, depth);
      next.direct = true;
    }
    // A fenced folder is not put into seen, and a second path to a known folder gives false.
    // Either way the folder keeps the node made above; it is just not read.
    const bool enter = !sub.fenced && scan.seen.insert(sub.id).second;
    if (enter && queueable) {
      if (path.empty()) path = join_path(folder.path, s.name(sub));
      walk.queue.push_back(QueuedFolder{std::move(path), depth});
      // queue and queued must grow and shrink together, because run pops one item from each and
      // treats them as the same folder.
      queued.push_back(next);
    } else if (sub.task) {
      // The task won't be merged, so the pool is told to let it go.
      pool.drop(*sub.task);
    }
  }
  return {};
}

}  // namespace

// Takes two passes because the "/" record may come after others. A virtual mount that shares the
// root's device is not fenced, as that would block the root itself. Without a "/" record, every
// virtual mount is fenced.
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

// Clears out first, since step passes the same Listing each time. A failure to open, or before the
// first batch, leaves no records; one after that sets later_error and keeps what was read.
void read_listing(zelto_platform::DirReader& reader, const std::string& path, bool is_root,
                  Listing& out) {
  out.open_error = 0;
  out.first_error = 0;
  out.later_error = false;
  out.self.reset();
  out.names.clear();
  out.records.clear();
  // The root may be reached through a link the user chose; below it links are entries.
  auto fd = zelto_platform::open_dir(path, /*follow_last=*/is_root);
  if (!fd) {
    out.open_error = fd.error();
    return;
  }
  if (is_root) {
    // Asks the open descriptor, so the identity belongs to the folder being listed even when a
    // link led there.
    auto self = zelto_platform::stat_fd(fd->get());
    if (!self) {
      out.open_error = self.error();
      return;
    }
    out.self = *self;
  }
  bool read_any = false;
  for (;;) {
    auto batch = reader.next(fd->get());
    if (!batch) {
      if (read_any) {
        out.later_error = true;
      } else {
        out.first_error = batch.error();
      }
      return;
    }
    // An empty batch marks the end of the folder.
    if (batch->empty()) return;
    read_any = true;
    for (const auto& rec : *batch) {
      if (rec.name == "." || rec.name == "..") continue;
      Listing::Record r;
      // Records hold offsets, not pointers, because names can move in memory as it grows. The
      // added zero byte is not part of name_len.
      r.name_at = static_cast<std::uint32_t>(out.names.size());
      r.name_len = static_cast<std::uint32_t>(rec.name.size());
      out.names.append(rec.name);
      out.names.push_back('\0');
      auto st = zelto_platform::stat_at(fd->get(), rec.name.data());
      if (st) {
        r.status = *st;
      } else {
        // A failed status stays with its record, so one bad entry doesn't stop the listing; step
        // counts it as an error.
        r.error = st.error();
      }
      out.records.push_back(r);
    }
  }
}

Walker::Walker(unsigned threads)
    : threads_(threads ? threads : zelto_platform::usable_cpus()), max_open_dirs_(max_open_dirs()) {
  // One reading of the table feeds both the fence and the mount points, so the two agree. Zero
  // threads means as many as there are usable CPUs.
  const auto table = zelto_platform::read_mountinfo();
  fence_ = Fence::from_mounts(table);
  mounts_ = MountPoints::from_mounts(table);
}

Walker::Walker(Fence fence, MountPoints mounts, unsigned threads, std::size_t min_budget)
    : fence_(std::move(fence)),
      mounts_(std::move(mounts)),
      threads_(threads ? threads : zelto_platform::usable_cpus()),
      max_open_dirs_(max_open_dirs()),
      min_budget_(min_budget) {}

// Handles at most one folder per call. done is set by the call that finds the queue empty, not by
// the one that reads the last folder.
std::expected<void, std::error_code> Walker::step(TreeScan& scan) {
  // Reading the root puts its id into seen, so an empty set after the root means the set was not
  // carried over with the scan.
  if (!scan.at_root && !scan.done && scan.seen.empty()) restore_seen(scan);
  auto& queue = scan.walk.queue;
  if (queue.empty()) {
    scan.done = true;
    return {};
  }
  // Moved out and popped before reading, because visit pushes sub-folders onto the same queue.
  const QueuedFolder folder = std::move(queue.back());
  queue.pop_back();
  const bool root = std::exchange(scan.at_root, false);

  read_listing(reader_, folder.path, root, listing_);
  const Listing& l = listing_;
  if (l.open_error || l.first_error) {
    if (root) return std::unexpected(sys_error(l.open_error ? l.open_error : l.first_error));
    scan.walk.errors += 1;
    return {};
  }
  if (root && l.self) {
    if (fence_.blocks(l.self->dev_major, l.self->dev_minor)) {
      return std::unexpected(std::make_error_code(std::errc::operation_not_supported));
    }
    scan.seen.insert(id_of(*l.self));
  }
  if (l.later_error) scan.walk.errors += 1;

  const detail::Skips skips = detail::skips_for(folder.path, scan.options.excludes, root);
  if (skips.all) return {};
  const auto depth = static_cast<std::uint16_t>(folder.depth + 1);
  for (const auto& rec : l.records) {
    const std::string_view name = l.name(rec);
    // Tested before the error, so an excluded name whose status failed isn't counted as an error.
    if (!skips.names.empty() && skips.has(name)) continue;
    if (rec.error) {
      scan.walk.errors += 1;
      continue;
    }
    const auto& st = rec.status;
    const FileStatus status{st.mode, st.size, st.mtime_sec, st.mtime_nsec, st.has_mtime};
    const Entry entry = entry_from(folder.path, name, st.mode, &status, depth);
    bool may_enter = false;
    if (entry.is_dir && !entry.is_link && !fence_.blocks(st.dev_major, st.dev_minor)) {
      // Insertion comes last in the chain: links and fenced folders don't enter the set, and a
      // folder already there is counted but not entered.
      may_enter = scan.seen.insert(id_of(st)).second;
    }
    scan.visit(entry, may_enter);
  }
  return {};
}

// Gives true when the queue is used up and false when the checkpoint asks to stop. In the second
// case the remaining folders are still queued, so a later call carries on from there.
std::expected<bool, std::error_code> Walker::run(TreeScan& scan, const Checkpoint& checkpoint) {
  if (scan.done) return true;
  if (!scan.at_root && scan.seen.empty()) restore_seen(scan);
  detail::ReadContext ctx;
  ctx.options = scan.options;
  ctx.fence = &fence_;
  ctx.mounts = &mounts_;
  ctx.max_open_dirs = max_open_dirs_;
  // One thread fewer than configured, as the calling thread works too.
  detail::WorkPool pool(ctx, threads_ - 1, zelto_platform::io_priority_of_this_thread(),
                        min_budget_);

  // The folders already queued become seeds, read by their paths.
  auto& queue = scan.walk.queue;
  std::vector<Queued> queued;
  std::vector<detail::FolderTask*> offered;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    Queued q = nearest_node(scan.tree, queue[i].path);
    // With at_root still set, the root is the last item, the one the loop below pops first. It is
    // seeded as root and not offered to the readers.
    const bool root = scan.at_root && i + 1 == queue.size();
    q.task = &pool.seed(queue[i].path, queue[i].depth, q.direct, root);
    queued.push_back(q);
    if (!root) offered.push_back(q.task);
  }
  pool.offer(offered);
  // put_folder adds nodes without going through add(), so the folder remembered there could point
  // to an outdated nearest node.
  scan.tree.last.reset();

  for (;;) {
    if (queue.empty()) {
      scan.done = true;
      return true;
    }
    const QueuedFolder folder = std::move(queue.back());
    queue.pop_back();
    Queued q = queued.back();
    queued.pop_back();
    const bool root = std::exchange(scan.at_root, false);
    // A folder no reader could take (one a loop check passed over) is read here by its path.
    if (!q.task) q.task = &pool.seed(folder.path, folder.depth, q.direct, root);
    pool.complete(*q.task);
    auto put = put_folder(scan, fence_, folder, q, root, queued, pool);
    // Comes before the error check, so the task is handed back on failure as well.
    pool.consumed(*q.task);
    if (!put) return std::unexpected(put.error());
    // Calls the checkpoint when the entry count enters a new block of 4096, between whole folders.
    // Going from 4000 to 13000 entries moves the number from 0 to 3 and makes one call. The number
    // is kept in the scan, so a resumed run doesn't repeat it.
    const std::uint64_t step_no = (scan.tree.totals.dirs + scan.tree.totals.files) / 4096;
    if (step_no != scan.tree.totals.tick) {
      scan.tree.totals.tick = step_no;
      if (checkpoint && !checkpoint(scan)) return false;
    }
  }
}

// Walks the tree again from the root, folders only, to collect the ids that the earlier walk had
// entered. It leaves counts, nodes and the queue alone. Without it, a resumed scan could enter a
// folder a second time through another path and count it twice.
void Walker::restore_seen(TreeScan& scan) {
  std::unordered_set<FolderId, FolderIdHash> queued;
  // Ids of the folders still waiting. The replay must not go below them: their sub-folders would
  // land in seen and the real walk would then refuse to enter them.
  for (const auto& q : scan.walk.queue) {
    auto fd = zelto_platform::open_dir(q.path, /*follow_last=*/false);
    // A folder that can't be opened now is passed over here; the walk counts the error when it
    // gets to it.
    if (!fd) continue;
    if (auto st = zelto_platform::stat_fd(fd->get())) queued.insert(id_of(*st));
  }
  detail::ReadContext ctx;
  ctx.options = scan.options;
  ctx.fence = &fence_;
  ctx.mounts = &mounts_;
  ctx.mode = detail::ReadMode::folders_only;
  ctx.stop_at = &queued;
  ctx.max_open_dirs = max_open_dirs_;
  {
    detail::WorkPool pool(ctx, threads_ - 1, zelto_platform::io_priority_of_this_thread(),
                          min_budget_);
    struct Item {
      detail::FolderTask* task;
      std::string path;
      std::uint16_t depth;
    };
    std::vector<Item> stack;
    stack.push_back({&pool.seed(scan.root, 0, false, true), scan.root, 0});
    bool root = true;
    while (!stack.empty()) {
      Item it = std::move(stack.back());
      stack.pop_back();
      if (!it.task) it.task = &pool.seed(it.path, it.depth, false, false);
      pool.complete(*it.task);
      const detail::FolderSummary& s = *it.task->summary;
      const bool listed = !s.open_error && !s.first_error;
      if (std::exchange(root, false)) {
        const FolderId self = it.task->id;
        // With an unreadable or fenced root there is nothing to replay, and only the queued ids
        // end up in seen.
        if (!listed || fence_.blocks(major(self.dev), minor(self.dev))) break;
        scan.seen.insert(self);
      }
      const auto depth = static_cast<std::uint16_t>(it.depth + 1);
      const bool queueable = !scan.options.max_depth || depth < *scan.options.max_depth;
      for (const detail::SubFolder& sub : listed && !s.all_skipped
                                              ? std::span<const detail::SubFolder>(s.subs)
                                              : std::span<const detail::SubFolder>()) {
        // Has to follow the same rule as put_folder, or the rebuilt set would differ from the one
        // the first walk had.
        const bool enter = !sub.fenced && scan.seen.insert(sub.id).second;
        if (enter && queueable && !queued.contains(sub.id)) {
          stack.push_back({sub.task, join_path(it.path, s.name(sub)), depth});
        } else if (sub.task) {
          pool.drop(*sub.task);
        }
      }
      // Called after the loop because s refers to the summary held by this task.
      pool.consumed(*it.task);
    }
  }
  // Adds waiting folders that the replay didn't reach, for instance because a folder above them
  // can no longer be listed.
  scan.seen.insert(queued.begin(), queued.end());
}

}  // namespace zelto_scan
