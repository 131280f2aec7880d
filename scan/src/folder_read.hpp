// Reading one folder on any walk thread: its entries, their status and kinds, summed into what
// the single assembling thread puts into the tree, plus the sub-folders it may read next.
#pragma once

#include "zelto_scan/mount_points.hpp"
#include "zelto_scan/tree.hpp"
#include "zelto_scan/walk.hpp"

#include "zelto_base/unique_fd.hpp"
#include "zelto_platform/dirbulk.hpp"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zelto_scan::detail {

// The names directly inside a folder that an exclude names; `all` when the folder itself is
// excluded (only possible for the root, since excluded folders are never queued).
struct Skips {
  bool all = false;
  std::vector<std::string_view> names;

  bool has(std::string_view name) const;
};
Skips skips_for(std::string_view folder, const std::vector<std::string>& excludes, bool root);

struct FolderTask;

// An open folder, shared by the sub-folders that are still to be opened relative to it.
struct DirHandle {
  DirHandle(zelto_base::UniqueFd f, std::atomic<int>& count) : fd(std::move(f)), open(count) {
    open.fetch_add(1);
  }
  ~DirHandle() { open.fetch_sub(1); }
  DirHandle(const DirHandle&) = delete;
  DirHandle& operator=(const DirHandle&) = delete;

  zelto_base::UniqueFd fd;
  std::atomic<int>& open;
};

// One folder entry of a summary, in listing order.
struct SubFolder {
  std::uint32_t name_at = 0;
  std::uint32_t name_len = 0;
  FolderId id;
  bool fenced = false;
  FolderTask* task = nullptr;  // its own work when a reader may enter it
};

// Everything the tree needs of one folder: the sums of its files, its entry names when the
// folder has a node, and its folder entries.
struct FolderSummary {
  int open_error = 0;   // errno when the folder could not be opened
  int first_error = 0;  // errno when its first batch could not be read
  bool all_skipped = false;
  std::uint64_t errors = 0;  // a failed later batch and entries whose status failed
  std::uint64_t dirs = 0;
  std::uint64_t files = 0;  // files and links
  std::uint64_t bytes = 0;
  std::optional<std::uint64_t> newest;
  kind::Mix kinds;
  ChildList children;  // every entry, only for folders with a node
  std::string sub_names;
  std::vector<SubFolder> subs;

  std::string_view name(const SubFolder& s) const {
    return {sub_names.data() + s.name_at, s.name_len};
  }
  // Memory held beyond the entry names, which the tree keeps anyway.
  std::size_t bytes_held() const;
};

// One folder to read. Fields above `state` are set before the task is published and never
// change after, except `parent`, which only the reader touches.
struct FolderTask {
  enum State : std::uint32_t { pending, running, awaited, done };

  const FolderTask* up = nullptr;  // the folder it was found in; none for seeds
  std::string name;                // last component, or the full path of a seed
  std::shared_ptr<DirHandle> parent;
  FolderId id;  // for a seed, filled in by its reader from the open folder
  bool id_known = false;
  bool root = false;
  bool noded = false;  // the folder has a node, so its entry names are kept
  std::uint16_t depth = 0;
  std::uint32_t lane = 0;  // where it was queued

  std::atomic<std::uint32_t> state{pending};
  std::atomic<bool> dropped{false};
  std::atomic<bool> released{false};
  std::size_t held = 0;
  std::unique_ptr<FolderSummary> summary;

  bool seed() const { return up == nullptr; }
  std::string path() const;
};

enum class ReadMode {
  full,          // everything the tree needs
  folders_only,  // folder entries only, for rebuilding the set of folders entered
};

struct Reader;
struct BigFolder;

// A folder too large for one thread has its batches of entries read by several: they wait here
// for any reader with nothing else to do.
class ChunkBoard {
 public:
  // Reads one waiting batch on the calling thread; false when none waits.
  bool help(Reader& reader);
  bool waiting() const { return unclaimed_.load() > 0; }

  std::function<void()> wake;  // called when a batch starts to wait

 private:
  friend class BigRead;
  std::mutex mu_;
  std::vector<BigFolder*> folders_;
  std::atomic<std::size_t> unclaimed_{0};
};

// What every reader of one walk shares; read-only while the walk runs, but for the counter.
struct ReadContext {
  ScanOptions options;
  const Fence* fence = nullptr;
  const MountPoints* mounts = nullptr;
  ReadMode mode = ReadMode::full;
  // folders_only: folders still to be walked, whose sub-trees are not read.
  const std::unordered_set<FolderId, FolderIdHash>* stop_at = nullptr;
  const std::atomic<bool>* stop = nullptr;  // set when the walk ends early
  ChunkBoard* board = nullptr;              // none: every folder is read by one thread
  std::atomic<int> open_dirs{0};
  int max_open_dirs = 64;
};

// The tools of one reading thread.
struct Reader {
  zelto_platform::DirReader dir;
  std::deque<FolderTask>* arena = nullptr;  // where the tasks it creates live
  std::uint32_t lane = 0;
  std::vector<FolderTask*> found;  // the tasks of the last folder read
};

// Reads `task`'s folder into a new summary and creates tasks for the sub-folders a walk may
// enter, listed in `reader.found` in listing order.
void read_folder(ReadContext& ctx, Reader& reader, FolderTask& task);

}  // namespace zelto_scan::detail
