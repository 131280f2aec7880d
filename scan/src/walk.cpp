#include "zelto_scan/walk.hpp"

#include "zelto_scan/path.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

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
    return std::find(names.begin(), names.end(), name) != names.end();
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
    if (parent && *parent == folder) {
      s.names.push_back(std::string_view(ex).substr(ex.rfind('/') + 1));
    }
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
    if (batch->empty()) return;
    read_any = true;
    for (const auto& rec : *batch) {
      if (rec.name == "." || rec.name == "..") continue;
      Listing::Record r;
      r.name_at = static_cast<std::uint32_t>(out.names.size());
      r.name_len = static_cast<std::uint32_t>(rec.name.size());
      out.names.append(rec.name);
      out.names.push_back('\0');
      auto st = zelto_platform::stat_at(fd->get(), rec.name.data());
      if (st) {
        r.status = *st;
      } else {
        r.error = st.error();
      }
      out.records.push_back(r);
    }
  }
}

// Helper threads that read folders before the walk reaches them. A helper that finds
// sub-folders queues them for reading at once, so the helpers run ahead of the walk, which
// only learns of a folder when it takes its parent. Listings wait in a table keyed by path
// until the walk takes them, in its own order; a listing it never takes (a folder it
// decides not to enter) is dropped with the table.
class Walker::ReadAhead {
 public:
  ReadAhead(unsigned threads, const ScanOptions& options, const Fence& fence)
      : options_(options), fence_(fence) {
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
  }
  ~ReadAhead() {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
  }

  void submit(const std::string& path, std::uint16_t depth) {
    {
      std::lock_guard lock(mu_);
      add_locked(path, depth);
    }
    wake_.notify_one();
  }

  // The listing of `path` when a helper has read it or is reading it (waits for it); false
  // when nobody started it, so the caller reads it itself.
  bool take(const std::string& path, Listing& out) {
    std::unique_lock lock(mu_);
    auto it = jobs_.find(path);
    if (it == jobs_.end()) return false;
    Job* job = it->second.get();
    if (job->state == State::queued) {
      auto p = std::find(pending_.rbegin(), pending_.rend(), job);
      if (p != pending_.rend()) pending_.erase(std::next(p).base());
      jobs_.erase(it);
      return false;
    }
    done_.wait(lock, [&] { return job->state == State::done; });
    std::swap(out, job->listing);
    jobs_.erase(it);
    --ready_;
    lock.unlock();
    wake_.notify_one();
    return true;
  }

 private:
  enum class State { queued, running, done };
  struct Job {
    const std::string* path = nullptr;
    std::uint16_t depth = 0;
    State state = State::queued;
    Listing listing;
  };

  void add_locked(const std::string& path, std::uint16_t depth) {
    auto [it, fresh] = jobs_.try_emplace(path);
    if (!fresh) return;
    it->second = std::make_unique<Job>();
    it->second->path = &it->first;
    it->second->depth = depth;
    pending_.push_back(it->second.get());
  }

  // The sub-folders of a listing that the walk will queue, as far as a helper can tell.
  void found_folders(const Job& job, std::vector<std::pair<std::string, std::uint16_t>>& out) {
    out.clear();
    const auto depth = static_cast<std::uint16_t>(job.depth + 1);
    if (options_.max_depth && depth >= *options_.max_depth) return;
    const Skips skips = skips_for(*job.path, options_.excludes, false);
    const Listing& l = job.listing;
    for (const auto& rec : l.records) {
      if (rec.error || !S_ISDIR(rec.status.mode)) continue;
      if (fence_.blocks(rec.status.dev_major, rec.status.dev_minor)) continue;
      if (!skips.names.empty() && skips.has(l.name(rec))) continue;
      out.emplace_back(join_path(*job.path, l.name(rec)), depth);
    }
  }
  // Finished listings waiting for the walk are capped, so a wide tree cannot fill memory.
  static constexpr std::size_t kMaxReady = 2048;

  void work() {
    zelto_platform::DirReader reader;
    std::vector<std::pair<std::string, std::uint16_t>> found;
    std::unique_lock lock(mu_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || (!pending_.empty() && ready_ < kMaxReady); });
      if (stopping_) return;
      // Newest first: the walk takes folders from the end of its queue.
      Job* job = pending_.back();
      pending_.pop_back();
      job->state = State::running;
      ++ready_;
      lock.unlock();
      read_listing(reader, *job->path, /*is_root=*/false, job->listing);
      found_folders(*job, found);
      lock.lock();
      job->state = State::done;
      // Sub-folders go on top in listing order, so the last one (which the walk takes
      // first) is read first.
      for (const auto& [path, depth] : found) add_locked(path, depth);
      done_.notify_all();
      if (!found.empty()) wake_.notify_all();
    }
  }

  const ScanOptions& options_;
  const Fence& fence_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::unordered_map<std::string, std::unique_ptr<Job>> jobs_;
  std::vector<Job*> pending_;
  std::size_t ready_ = 0;  // running or finished, not yet taken
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

Walker::Walker(Fence fence, unsigned threads) : fence_(std::move(fence)), threads_(threads) {
  if (threads_ == 0) {
    long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    threads_ = static_cast<unsigned>(std::clamp(online, 1L, 8L));
  }
}

std::expected<void, std::error_code> Walker::step(TreeScan& scan) {
  return step_with(scan, nullptr);
}

std::expected<void, std::error_code> Walker::step_with(TreeScan& scan, ReadAhead* ahead) {
  auto& queue = scan.walk.queue;
  if (queue.empty()) {
    scan.done = true;
    return {};
  }
  const QueuedFolder folder = std::move(queue.back());
  queue.pop_back();
  const bool root = std::exchange(scan.at_root, false);

  if (!ahead || root || !ahead->take(folder.path, listing_)) {
    read_listing(reader_, folder.path, root, listing_);
  }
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
    scan.seen.insert(FolderId{makedev(l.self->dev_major, l.self->dev_minor), l.self->ino});
  }
  if (l.later_error) scan.walk.errors += 1;

  const Skips skips = skips_for(folder.path, scan.options.excludes, root);
  if (skips.all) return {};
  const auto depth = static_cast<std::uint16_t>(folder.depth + 1);
  const std::size_t queued_before = queue.size();
  for (const auto& rec : l.records) {
    const std::string_view name = l.name(rec);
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
      may_enter = scan.seen.insert(FolderId{makedev(st.dev_major, st.dev_minor), st.ino}).second;
    }
    scan.visit(entry, may_enter);
  }
  if (ahead) {
    for (std::size_t i = queued_before; i < queue.size(); ++i) {
      ahead->submit(queue[i].path, queue[i].depth);
    }
  }
  return {};
}

std::expected<bool, std::error_code> Walker::run(TreeScan& scan, const Checkpoint& checkpoint) {
  std::unique_ptr<ReadAhead> ahead;
  if (threads_ > 1) {
    ahead = std::make_unique<ReadAhead>(threads_ - 1, scan.options, fence_);
    // Folders already queued (a resumed scan) are read ahead too, except the root.
    for (const auto& q : scan.walk.queue) {
      if (!scan.at_root || q.path != scan.root) ahead->submit(q.path, q.depth);
    }
  }
  while (!scan.done) {
    if (auto r = step_with(scan, ahead.get()); !r) return std::unexpected(r.error());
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
