// Reading folders with the bulk reader and the walk loop that every scan driver shares.
#pragma once

#include "zelto_scan/mount_points.hpp"
#include "zelto_scan/tree.hpp"

#include "zelto_platform/dirbulk.hpp"
#include "zelto_platform/volumes.hpp"

#include <expected>
#include <functional>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace zelto_scan {

// The devices the walk must not enter: every virtual file system of the mount table except
// the one mounted at "/" (inside a container "/" itself may be an overlay).
class Fence {
 public:
  Fence() = default;
  static Fence from_mounts(const std::vector<zelto_platform::MountRecord>& mounts);
  static Fence from_system();

  bool blocks(std::uint32_t dev_major, std::uint32_t dev_minor) const;

 private:
  std::unordered_set<std::uint64_t> devices_;
};

// Everything read from one folder, before it goes into the tree.
struct Listing {
  int open_error = 0;                               // errno when the folder could not be opened
  int first_error = 0;                              // errno when its first batch could not be read
  bool later_error = false;                         // a later batch failed; what came before stands
  std::optional<zelto_platform::EntryStatus> self;  // the folder itself (roots only)
  struct Record {
    std::uint32_t name_at = 0;
    std::uint32_t name_len = 0;
    int error = 0;  // errno of its statx, 0 when `status` holds
    zelto_platform::EntryStatus status;
  };
  std::string names;  // all names, each followed by a NUL
  std::vector<Record> records;

  std::string_view name(const Record& r) const { return {names.data() + r.name_at, r.name_len}; }
};

// Reads one folder: getdents64 batches and a statx per entry relative to the folder.
void read_listing(zelto_platform::DirReader& reader, const std::string& path, bool is_root,
                  Listing& out);

// Called at each progress step; returns false to stop the walk there.
using Checkpoint = std::function<bool(const TreeScan&)>;

// Walks TreeScans. Worker threads read whole folders (entries, their status, kinds and sums)
// and hand over one summary per folder; the calling thread puts the summaries into the tree in
// the walk's own depth-first order, so the tree, every counter, the queue at each checkpoint and
// the stored bytes are those a single thread reading entry by entry would give.
class Walker {
 public:
  // threads: 0 takes every processor the process may run on; 1 reads on the calling thread
  // only. Reads the mount table for the fence and the mount points.
  explicit Walker(unsigned threads = 0);
  // `min_budget`: bytes of read-ahead summaries allowed to wait for the walk before workers
  // hold back, however few entries have been read.
  Walker(Fence fence, MountPoints mounts, unsigned threads,
         std::size_t min_budget = kDefaultMinBudget);

  static constexpr std::size_t kDefaultMinBudget = std::size_t{16} << 20;

  // Reads the last queued folder entry by entry on the calling thread, or sets `done` when the
  // queue is empty: the single-threaded order that run() reproduces. Fails only when the root
  // cannot be listed (or lies on a virtual file system).
  std::expected<void, std::error_code> step(TreeScan& scan);

  // Walks until done or until `checkpoint` returns false; true when done. The workers run at
  // the calling thread's disk I/O priority.
  std::expected<bool, std::error_code> run(TreeScan& scan, const Checkpoint& checkpoint = {});

  unsigned threads() const { return threads_; }

 private:
  // A scan loaded from its stored form knows only its queue: the folders entered before are
  // found again by listing the part of the tree already read, in the walk's order.
  void restore_seen(TreeScan& scan);

  Fence fence_;
  MountPoints mounts_;
  unsigned threads_;
  int max_open_dirs_;
  std::size_t min_budget_ = kDefaultMinBudget;
  zelto_platform::DirReader reader_;
  Listing listing_;  // reused between folders read by step()
};

}  // namespace zelto_scan
