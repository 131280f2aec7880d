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

// What stays the same for every batch of one folder.
struct FolderFacts {
  const ReadContext* ctx = nullptr;
  FolderTask* task = nullptr;
  std::shared_ptr<DirHandle> handle;
  Skips skips;
  std::uint16_t depth = 0;  // of the entries
  bool full = true;
  bool may_descend = false;
  bool sub_noded = false;
  bool keep_names = false;
  bool entries_tell = false;
  bool share_fd = false;
};

// Puts the records of one batch into `s`, with tasks for the sub-folders a walk may enter in
// `found`. Sub-folders take their identity from the entry only once a statx in this folder has
// worked (`searchable`): in a folder that may be listed but not searched every statx fails,
// and each failure counts.
void take_batch(const FolderFacts& f, Reader& reader, zelto_platform::DirBatch batch,
                FolderSummary& s, std::vector<FolderTask*>& found, bool& searchable) {
  const ReadContext& ctx = *f.ctx;
  const FolderTask& task = *f.task;
  const int dfd = f.handle->fd.get();
  for (const auto& rec : batch) {
    if (rec.name == "." || rec.name == "..") continue;
    if (!f.skips.names.empty() && f.skips.has(rec.name)) continue;
    zelto_platform::EntryStatus st;
    if (rec.type == DT_DIR && f.entries_tell && searchable) {
      st.mode = S_IFDIR;
      st.dev_major = major(task.id.dev);
      st.dev_minor = minor(task.id.dev);
      st.ino = rec.ino;
    } else if (!f.full && rec.type != DT_DIR && rec.type != DT_UNKNOWN) {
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
    const Entry e = entry_from({}, rec.name, st.mode, &status, f.depth);
    // Statuses are read without following links, so a link is never a folder here.
    if (e.is_dir) {
      s.dirs += 1;
      if (f.keep_names) s.children.push_back(rec.name, true);
      SubFolder sub;
      sub.name_at = static_cast<std::uint32_t>(s.sub_names.size());
      sub.name_len = static_cast<std::uint32_t>(rec.name.size());
      s.sub_names.append(rec.name);
      sub.id = FolderId{makedev(st.dev_major, st.dev_minor), st.ino};
      sub.fenced = ctx.fence && ctx.fence->blocks(st.dev_major, st.dev_minor);
      bool enter = !sub.fenced && f.may_descend;
      if (enter && ctx.stop_at && ctx.stop_at->contains(sub.id)) enter = false;
      // Only a mount point can lead back to a folder above; loops end there.
      const bool mount_point = !task.id_known || sub.id.dev != task.id.dev || st.ino != rec.ino;
      if (enter && mount_point && loops_back(task, sub.id)) enter = false;
      if (enter) {
        FolderTask& t = reader.arena->emplace_back();
        t.up = &task;
        t.name.assign(rec.name);
        if (f.share_fd) t.parent = f.handle;
        t.id = sub.id;
        t.id_known = true;
        t.noded = f.sub_noded;
        t.depth = f.depth;
        sub.task = &t;
        found.push_back(&t);
      }
      s.subs.push_back(sub);
    } else if (f.full) {
      s.files += 1;
      s.bytes += e.size;
      s.newest = newest_of(s.newest, e.modified);
      s.kinds.add(e.is_link ? kind::Kind::info : kind::of(rec.name, e.size), e.size);
      if (f.keep_names) s.children.push_back(rec.name, false);
    }
  }
}

// Appends the summary of a later part of a folder's listing.
void append_part(FolderSummary& s, FolderSummary&& p) {
  s.errors += p.errors;
  s.dirs += p.dirs;
  s.files += p.files;
  s.bytes += p.bytes;
  s.newest = newest_of(s.newest, p.newest);
  s.kinds.merge(p.kinds);
  s.children.append(p.children);
  const auto base = static_cast<std::uint32_t>(s.sub_names.size());
  s.sub_names.append(p.sub_names);
  for (SubFolder sub : p.subs) {
    sub.name_at += base;
    s.subs.push_back(sub);
  }
}

}  // namespace

// A folder whose batches are read by several threads, each into its own part.
struct BigFolder {
  struct Chunk {
    std::unique_ptr<std::byte[]> data;  // a copy of one getdents batch
    std::size_t bytes = 0;
    FolderSummary part;
    std::vector<FolderTask*> found;
  };
  const FolderFacts* facts = nullptr;
  bool searchable = false;
  std::deque<Chunk> chunks;  // under the board's lock; elements never move
  std::size_t next = 0;      // the first chunk nobody took yet
  std::atomic<std::size_t> unfinished{0};

  void run(Chunk& c, Reader& reader) {
    bool ok = searchable;
    take_batch(*facts, reader, zelto_platform::DirBatch(c.data.get(), c.bytes), c.part, c.found,
               ok);
    if (unfinished.fetch_sub(1) == 1) unfinished.notify_all();
  }
};

// The owner's side of a big folder: it posts batches as it reads them, helps with them, and
// waits for the last one before the parts are joined in listing order.
class BigRead {
 public:
  BigRead(ChunkBoard& board, const FolderFacts& facts, bool searchable) : board_(board) {
    big_.facts = &facts;
    big_.searchable = searchable;
    std::lock_guard lock(board_.mu_);
    board_.folders_.push_back(&big_);
  }
  // Helpers may still be reading a batch when the walk stops early.
  ~BigRead() {
    leave();
    wait();
  }

  void post(const zelto_platform::DirBatch& batch) {
    BigFolder::Chunk c;
    c.data = std::make_unique_for_overwrite<std::byte[]>(batch.bytes());
    std::copy(batch.data(), batch.data() + batch.bytes(), c.data.get());
    c.bytes = batch.bytes();
    big_.unfinished.fetch_add(1);
    {
      std::lock_guard lock(board_.mu_);
      big_.chunks.push_back(std::move(c));
      board_.unclaimed_.fetch_add(1);
    }
    if (board_.wake) board_.wake();
  }

  // Reads what nobody took, waits for the helpers, and joins the parts into `s`.
  void finish(Reader& reader, FolderSummary& s, std::vector<FolderTask*>& found) {
    for (;;) {
      BigFolder::Chunk* c = nullptr;
      {
        std::lock_guard lock(board_.mu_);
        if (big_.next < big_.chunks.size()) {
          c = &big_.chunks[big_.next++];
          board_.unclaimed_.fetch_sub(1);
        }
      }
      if (!c) break;
      big_.run(*c, reader);
    }
    leave();
    wait();
    for (auto& c : big_.chunks) {
      append_part(s, std::move(c.part));
      found.insert(found.end(), c.found.begin(), c.found.end());
    }
  }

 private:
  void wait() {
    for (std::size_t n; (n = big_.unfinished.load()) != 0;) big_.unfinished.wait(n);
  }
  void leave() {
    std::lock_guard lock(board_.mu_);
    auto& fs = board_.folders_;
    fs.erase(std::remove(fs.begin(), fs.end(), &big_), fs.end());
    // Batches nobody took are not read now.
    const std::size_t untaken = big_.chunks.size() - big_.next;
    board_.unclaimed_.fetch_sub(untaken);
    big_.unfinished.fetch_sub(untaken);
    big_.next = big_.chunks.size();
  }

  ChunkBoard& board_;
  BigFolder big_;
};

bool ChunkBoard::help(Reader& reader) {
  if (unclaimed_.load() == 0) return false;
  BigFolder* big = nullptr;
  BigFolder::Chunk* c = nullptr;
  {
    std::lock_guard lock(mu_);
    for (BigFolder* b : folders_) {
      if (b->next < b->chunks.size()) {
        big = b;
        c = &b->chunks[b->next++];
        unclaimed_.fetch_sub(1);
        break;
      }
    }
  }
  if (!c) return false;
  big->run(*c, reader);
  return true;
}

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
  return sizeof(FolderSummary) + sub_names.capacity() + subs.capacity() * sizeof(SubFolder) +
         kinds.size() * sizeof(kind::KindStat);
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
    } else if (task.root) {
      s.open_error = self.error();
      return;
    }
  }

  const ScanOptions& o = ctx.options;
  FolderFacts f;
  f.ctx = &ctx;
  f.task = &task;
  if (!o.excludes.empty()) f.skips = skips_for(task.path(), o.excludes, task.root);
  s.all_skipped = f.skips.all;
  f.depth = static_cast<std::uint16_t>(task.depth + 1);
  f.full = ctx.mode == ReadMode::full;
  f.may_descend = !o.max_depth || f.depth < *o.max_depth;
  f.sub_noded = task.noded && (!o.node_depth || f.depth <= *o.node_depth);
  f.keep_names = f.full && task.noded;
  f.entries_tell = task.id_known && ctx.mounts && ctx.mounts->entries_tell(task.id);
  // Short of descriptors, sub-folders are opened by their path instead.
  f.share_fd = ctx.open_dirs.load(std::memory_order_relaxed) < ctx.max_open_dirs;
  f.handle = std::make_shared<DirHandle>(std::move(*fd), ctx.open_dirs);
  const int dfd = f.handle->fd.get();

  bool searchable = false;
  std::optional<BigRead> big;
  for (bool first = true;; first = false) {
    if (ctx.stop && ctx.stop->load(std::memory_order_relaxed)) return;
    auto batch = reader.dir.next(dfd);
    if (!batch) {
      if (first) {
        s.first_error = batch.error();
      } else {
        s.errors += 1;
      }
      break;
    }
    if (batch->empty()) break;
    if (s.all_skipped) continue;
    // A full first batch means a large folder: its batches are shared out as they come.
    if (first && ctx.board && batch->bytes() > zelto_platform::DirReader::kBufferBytes / 2) {
      if (f.entries_tell) {
        for (const auto& rec : *batch) {
          if (rec.name == "." || rec.name == "..") continue;
          searchable = zelto_platform::stat_at(dfd, rec.name.data()).has_value();
          break;
        }
      }
      big.emplace(*ctx.board, f, searchable);
    }
    if (big) {
      big->post(*batch);
    } else {
      take_batch(f, reader, *batch, s, reader.found, searchable);
    }
  }
  if (big) big->finish(reader, s, reader.found);
}

}  // namespace zelto_scan::detail
