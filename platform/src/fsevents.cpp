/*
 * Reports changes below folder trees through inotify, whose watches cover single folders without
 * their sub-folders. Callers queue jobs; a placer thread takes them in order, walks each tree and
 * adds one watch per folder, while a reader thread turns kernel events into reports for the
 * handler. A folder that appears later goes from the reader back to the placer as a job of its
 * own. Both threads share the watch tables under one mutex, and the job queue has another. The
 * handler is called from both threads, so it has to cope with overlapping calls.
 */
#include "zelto_platform/fsevents.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zelto_base/unique_fd.hpp>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace zelto_platform::fsevents {

namespace {

// Without IN_DONT_FOLLOW: a watch goes on through /proc/self/fd/N of a folder already open.
constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF |
                                IN_ONLYDIR | IN_EXCL_UNLINK | IN_MASK_CREATE;
// Folders kept open for sub-folders still to be watched; beyond, they are opened by path.
constexpr int kMaxHeldDirs = 256;

// The root folder already ends in a slash: "/" and "a" give "/a", while "/home" and "a" give
// "/home/a".
void append(std::string& dir, std::string_view name) {
  if (dir != "/") dir += '/';
  dir += name;
}

// An empty name yields the folder itself; handle() relies on this for events that carry no name.
std::string join(const std::string& dir, std::string_view name) {
  if (name.empty()) return dir;
  std::string out = dir;
  append(out, name);
  return out;
}

std::string_view last_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens a folder by a path of any length: one component at a time beyond PATH_MAX.
zelto_base::UniqueFd open_dir(const std::string& path) {
  if (path.size() < PATH_MAX || path.empty() || path[0] != '/') {
    return zelto_base::UniqueFd(::open(path.c_str(), kDirFlags));
  }
  zelto_base::UniqueFd at(::open("/", kDirFlags));
  std::size_t pos = 1;
  // The walk ends at the first component that cannot be opened, and the empty descriptor is
  // returned. Each step opens the next folder before the assignment closes the one it is opened
  // from. Doubled slashes give an empty piece, which is skipped.
  while (at && pos < path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    if (end > pos) {
      const std::string name = path.substr(pos, end - pos);
      at = zelto_base::UniqueFd(::openat(at.get(), name.c_str(), kDirFlags));
    }
    pos = end + 1;
  }
  return at;
}

// Compares the change time, which also moves on renames and permission changes, in nanoseconds: 5
// s and 20 ns become 5'000'000'020. An equal time counts as changed.
bool at_or_after(const struct stat& st, std::int64_t since) {
  const std::int64_t ns = std::int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec;
  return ns >= since;
}

// A watched folder: the root holds its path, every other one its name under its parent.
struct Placed {
  std::uint64_t id = 0;
  // A watch descriptor, with -1 marking a root; path_of() climbs these links until it meets a
  // negative one.
  int parent = -1;
  std::string name;
};

// The descriptor lets handle() tell the root from folders below it; the device keeps later
// sub-tree jobs on the root's file system.
struct RootWatch {
  int wd = -1;
  std::uint64_t dev = 0;
};

struct Job {
  enum class Op : std::uint8_t { root, sub, drop } op = Op::root;
  std::string path;
  std::uint64_t id = 0;
  std::uint64_t dev = 0;  // the root's device, for sub-trees
  int parent = -1;        // the watch of a sub-tree's parent folder
  std::optional<std::int64_t> since;
};

// A folder kept open while sub-folders of it wait on the stack.
struct HeldDir {
  // The counter belongs to the caller and must outlive the object, since the destructor still
  // lowers it.
  HeldDir(zelto_base::UniqueFd f, int& n) : fd(std::move(f)), live(n) { ++live; }
  HeldDir(const HeldDir&) = delete;
  HeldDir& operator=(const HeldDir&) = delete;
  ~HeldDir() { --live; }
  zelto_base::UniqueFd fd;
  int& live;
};

class Inotify final : public Notifier {
 public:
  Inotify(zelto_base::UniqueFd fd, zelto_base::UniqueFd wake, Handler handler)
      : fd_(std::move(fd)), wake_(std::move(wake)), handler_(std::move(handler)) {
    // The threads start in the body, when the other members are ready for use.
    reader_ = std::thread([this] { read_loop(); });
    placer_ = std::thread([this] { place_loop(); });
  }
  // Setting the flag under the queue's mutex keeps the placer from missing it between its test and
  // its sleep; the eventfd ends the reader's poll. Both threads are joined before any member goes.
  // This must not run inside the handler, because a thread cannot join itself.
  ~Inotify() override {
    {
      std::lock_guard lock(jobs_mu_);
      stop_ = true;
    }
    jobs_cv_.notify_all();
    const std::uint64_t one = 1;
    (void)::write(wake_.get(), &one, sizeof one);
    placer_.join();
    reader_.join();
  }

  // Returns at once; a failure arrives later as an Error report for the id. An id already in use
  // is dropped first by place_loop(), so the new path replaces the old one.
  void watch(const std::string& path, std::uint64_t id,
             std::optional<std::int64_t> since) override {
    push(Job{Job::Op::root, path, id, 0, -1, since});
  }
  // Takes effect when the placer reaches the job, so reports for the id may still arrive after
  // this returns.
  void unwatch(std::uint64_t id) override { push(Job{Job::Op::drop, {}, id, 0, -1, {}}); }
  std::size_t watches(std::uint64_t id) const override {
    std::lock_guard lock(mu_);
    auto it = by_id_.find(id);
    return it == by_id_.end() ? 0 : it->second.size();
  }

 private:
  void push(Job job) {
    {
      std::lock_guard lock(jobs_mu_);
      jobs_.push_back(std::move(job));
    }
    jobs_cv_.notify_one();
  }

  // Called with neither mutex held, so the handler may itself call watch(), unwatch() or
  // watches().
  void report(std::uint64_t id, Event e) { handler_(Report{id, std::move(e)}); }

  // The watched folder's path, from its name and its parents'.
  std::optional<std::string> path_of(int wd) const {
    // The caller holds mu_. Names are gathered from the folder up to the root, then joined
    // backwards: "b", "a", "/home" become "/home/a/b". A missing link in the chain gives no path.
    std::vector<const std::string*> names;
    for (int at = wd;;) {
      auto it = placed_.find(at);
      if (it == placed_.end()) return std::nullopt;
      names.push_back(&it->second.name);
      if (it->second.parent < 0) break;
      at = it->second.parent;
    }
    std::string out = *names.back();
    for (std::size_t i = names.size() - 1; i-- > 0;) append(out, *names[i]);
    return out;
  }

  // Forgets one watch (already gone from the kernel or to be removed there).
  void forget(int wd, bool remove) {
    auto it = placed_.find(wd);
    if (it == placed_.end()) return;
    // The kernel answers a removal with IN_IGNORED; by then the entry is gone from placed_, and
    // handle() passes over the event.
    if (remove) ::inotify_rm_watch(fd_.get(), wd);
    if (auto ids = by_id_.find(it->second.id); ids != by_id_.end()) ids->second.erase(wd);
    if (auto up = kids_.find(it->second.parent); up != kids_.end()) up->second.erase(wd);
    placed_.erase(it);
  }

  // Removes a watch and every watch below it.
  void remove_tree(int top) {
    std::vector<int> stack{top};
    while (!stack.empty()) {
      const int wd = stack.back();
      stack.pop_back();
      if (auto k = kids_.find(wd); k != kids_.end()) {
        // The children are copied before their set is erased, because the set holds the only links
        // down to them.
        stack.insert(stack.end(), k->second.begin(), k->second.end());
        kids_.erase(k);
      }
      forget(wd, true);
    }
  }

  void drop(std::uint64_t id) {
    std::lock_guard lock(mu_);
    auto it = by_id_.find(id);
    if (it != by_id_.end()) {
      // The id's set already names its watches at every depth, so no walk down the tree is needed.
      for (const int wd : it->second) {
        placed_.erase(wd);
        kids_.erase(wd);
        ::inotify_rm_watch(fd_.get(), wd);
      }
      by_id_.erase(it);
    }
    // With the root entry gone, add() refuses sub-folders of this id that a queued job still
    // brings.
    roots_.erase(id);
  }

  // Drops the watches of a folder moved away from under `parent`, and of all below it.
  void drop_under(int parent, std::string_view name) {
    std::lock_guard lock(mu_);
    auto k = kids_.find(parent);
    if (k == kids_.end()) return;
    for (const int wd : k->second) {
      auto p = placed_.find(wd);
      if (p != placed_.end() && p->second.name == name) {
        // This erases from the set being iterated, so the loop has to end right here.
        remove_tree(wd);
        return;
      }
    }
  }

  // Watches one open folder; the errno on failure, EEXIST when another name of it is
  // watched already.
  int add(std::uint64_t id, int dir_fd, const std::string& path, int parent, std::string name,
          std::optional<RootWatch> root, int& wd_out) {
    // Held across both the kernel call and the table entries: an event read in between waits in
    // handle() until its descriptor is known, instead of being discarded as unknown.
    std::lock_guard lock(mu_);
    if (!root && !roots_.contains(id)) return ECANCELED;  // unwatched meanwhile
    // The parent may have been moved away, and its watches dropped, while this folder waited its
    // turn.
    if (!root && parent >= 0 && !placed_.contains(parent)) return ECANCELED;
    char proc[64];
    // The descriptor leads to the very folder that was opened, even if its path has changed since,
    // and keeps the name short at any depth.
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", dir_fd);
    // IN_MASK_CREATE in the mask makes a second watch on the same folder fail with EEXIST. Without
    // it the kernel would return the existing descriptor, and the entry below would overwrite that
    // folder's place in the tables.
    int wd = ::inotify_add_watch(fd_.get(), proc, kMask);
    if (wd < 0 && errno == ENOENT && path.size() < PATH_MAX) {
      // No /proc: the path serves while it is short enough.
      wd = ::inotify_add_watch(fd_.get(), path.c_str(), kMask | IN_DONT_FOLLOW);
    }
    if (wd < 0) return errno;
    placed_[wd] = Placed{id, parent, std::move(name)};
    by_id_[id].insert(wd);
    if (parent >= 0) kids_[parent].insert(wd);
    if (root) roots_[id] = RootWatch{wd, root->dev};
    wd_out = wd;
    return 0;
  }

  // Watches the folder and every folder below it on the same device, depth first. With
  // `list`, every entry met is reported as created: it may have come before its watch.
  int place(const Job& job, bool list) {
    // Gives 0 or an errno. Trouble with the top folder fails the job, while trouble further down
    // is mostly skipped or noted in `lost`.
    const bool is_root = job.op == Job::Op::root;
    zelto_base::UniqueFd top = open_dir(job.path);
    if (!top) return errno == ELOOP ? ENOTDIR : errno;
    struct stat st {};
    if (::fstat(top.get(), &st) != 0) return errno;
    const std::uint64_t dev = is_root ? st.st_dev : job.dev;
    if (st.st_dev != dev) return 0;

    struct Item {
      std::shared_ptr<HeldDir> parent_fd;  // none: opened by its path
      int parent = -1;
      std::string name;
      std::string path;
    };
    // Declared before the stack, so that holders left there on an early return can still lower it
    // when destroyed.
    int held = 0;
    std::vector<Item> stack;
    // A root is stored under its full path, a sub-tree under its last name, which is the form
    // path_of() joins.
    stack.push_back(
        Item{nullptr, job.parent, is_root ? job.path : std::string(last_name(job.path)), job.path});
    bool first = true;
    bool lost = false;
    while (!stack.empty()) {
      {
        // Tested once per folder, so the destructor need not wait for a large tree to be finished.
        std::lock_guard lock(jobs_mu_);
        if (stop_) return 0;
      }
      Item it = std::move(stack.back());
      stack.pop_back();
      zelto_base::UniqueFd dir;
      if (first) {
        dir = std::move(top);
      } else if (it.parent_fd) {
        dir = zelto_base::UniqueFd(::openat(it.parent_fd->fd.get(), it.name.c_str(), kDirFlags));
      } else {
        dir = open_dir(it.path);
      }
      // Gives up this item's share; the parent folder closes once the last of its waiting children
      // has been taken.
      it.parent_fd.reset();
      if (!dir) {
        // A folder that has simply vanished is passed over; running out of descriptors or path
        // length leaves a gap that must be told.
        if (errno == ENAMETOOLONG || errno == EMFILE || errno == ENFILE) lost = true;
        continue;
      }
      struct stat ds {};
      // A folder on another device, such as a mount point, is left out together with what lies
      // below it.
      if (::fstat(dir.get(), &ds) != 0 || ds.st_dev != dev) continue;
      int wd = -1;
      // The watch comes before the listing: an entry made earlier shows up in the listing, a later
      // one raises an event, and one in between may show up in both.
      const int err =
          add(job.id, dir.get(), it.path, it.parent, std::move(it.name),
              first && is_root ? std::optional<RootWatch>(RootWatch{-1, dev}) : std::nullopt, wd);
      // These are limits of the system, which the next folder would meet too, so the walk ends and
      // place_loop() drops the whole id.
      if (err == ENOSPC || err == EMFILE || err == ENOMEM) return err;
      if (first && err != 0) return err;
      first = false;
      if (err == EEXIST || err == ECANCELED) continue;  // reached by another name: not twice
      if (err != 0) {
        if (err != ENOENT && err != EACCES) lost = true;
        continue;
      }
      const bool changed = job.since && at_or_after(ds, *job.since);
      // closedir() closes the descriptor it was given, while the folder is still needed for
      // fstatat() and for opening its children.
      const int listing = ::dup(dir.get());
      if (listing < 0) {
        lost = true;
        continue;
      }
      DIR* stream = ::fdopendir(listing);
      if (stream == nullptr) {
        ::close(listing);
        lost = true;
        continue;
      }
      std::shared_ptr<HeldDir> holder;
      // Below the limit the descriptor moves into the holder and `dir` is left empty; beyond it
      // the children get no holder and are opened by path.
      if (held < kMaxHeldDirs) holder = std::make_shared<HeldDir>(std::move(dir), held);
      const int at = holder ? holder->fd.get() : dir.get();
      std::vector<std::string> created;
      std::vector<std::string> early;
      while (const dirent* e = ::readdir(stream)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string child = join(it.path, name);
        bool is_dir = e->d_type == DT_DIR;
        struct stat cs {};
        bool have = false;
        // Folders need a stat for their device, entries of unknown type for their kind, and in a
        // changed folder each entry for its time. Other entries cost no extra call.
        if (e->d_type == DT_DIR || e->d_type == DT_UNKNOWN || changed) {
          have = ::fstatat(at, e->d_name, &cs, AT_SYMLINK_NOFOLLOW) == 0;
          is_dir = have && S_ISDIR(cs.st_mode) && cs.st_dev == dev;
        }
        if (changed && !list && have && at_or_after(cs, *job.since)) early.push_back(child);
        if (is_dir) stack.push_back(Item{holder, wd, std::string(name), child});
        if (list) created.push_back(std::move(child));
      }
      ::closedir(stream);
      if (!created.empty()) report(job.id, Event{Kind::create, Modify::any, std::move(created)});
      // With a `since` of 100, a folder changed at 120 holding one entry from 110 and one from 50
      // reports just the first as created. If no entry is recent enough, the folder itself is
      // reported.
      if (changed && !list) {
        Event e;
        e.early = true;
        if (early.empty()) {
          // Something went from it: only the folder as a whole can tell what it holds now.
          e.kind = Kind::modify;
          e.modify = Modify::name;
          e.paths = {it.path};
        } else {
          e.kind = Kind::create;
          e.paths = std::move(early);
        }
        report(job.id, std::move(e));
      }
    }
    if (lost) report(job.id, Event{Kind::other, Modify::any, {job.path}, true});
    return 0;
  }

  void place_loop() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(jobs_mu_);
        jobs_cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      if (job.op == Job::Op::drop) {
        drop(job.id);
        continue;
      }
      if (job.op == Job::Op::root) drop(job.id);
      const int err = place(job, job.op == Job::Op::sub);
      // A sub-folder that is gone again or already watched is no failure of the tree it belongs
      // to.
      if (err == 0 || err == ECANCELED || (job.op == Job::Op::sub && err == EEXIST)) continue;
      if (job.op == Job::Op::root || err == ENOSPC || err == EMFILE || err == ENOMEM) {
        // Never half-watched: what was placed goes again.
        drop(job.id);
        handler_(Report{job.id, Error{err}});
      }
    }
  }

  void handle(const inotify_event& ev) {
    // An overflow belongs to no single watch, so it is handled before the lookup and told to each
    // root. The ids are copied out first, because reports are made without the lock.
    if (ev.mask & IN_Q_OVERFLOW) {
      std::vector<std::uint64_t> ids;
      {
        std::lock_guard lock(mu_);
        for (const auto& [id, r] : roots_) ids.push_back(id);
      }
      for (const auto id : ids) report(id, Event{Kind::other, Modify::any, {}, true});
      return;
    }
    std::uint64_t id = 0;
    std::string dir_path;
    bool is_root = false;
    std::uint64_t dev = 0;
    {
      std::lock_guard lock(mu_);
      auto it = placed_.find(ev.wd);
      if (it == placed_.end()) return;
      id = it->second.id;
      // Built before forget() below, which removes the entry the path starts from.
      auto path = path_of(ev.wd);
      if (!path) return;
      dir_path = std::move(*path);
      auto r = roots_.find(id);
      is_root = r != roots_.end() && r->second.wd == ev.wd;
      if (r != roots_.end()) dev = r->second.dev;
      if (ev.mask & IN_IGNORED) {
        forget(ev.wd, false);
        if (is_root) roots_.erase(r);
      }
    }
    // For a folder below the root, the parent's own events tell of the move or removal; a root has
    // no watched parent, so it is reported here.
    if (ev.mask & (IN_IGNORED | IN_MOVE_SELF)) {
      if (is_root) report(id, Event{Kind::other, Modify::any, {dir_path}, true});
      return;
    }
    if (ev.mask & IN_DELETE_SELF) return;  // its folder reports the removal
    // Without a name the event concerns the watched folder itself. The name is padded with zero
    // bytes, hence its reading as a C string rather than by `len`.
    const std::string_view name = ev.len ? std::string_view(ev.name) : "";
    const std::string path = join(dir_path, name);
    const bool dir = ev.mask & IN_ISDIR;
    Event e;
    e.paths = {path};
    if (ev.mask & IN_CREATE) {
      e.kind = Kind::create;
    } else if (ev.mask & IN_DELETE) {
      e.kind = Kind::remove;
    } else if (ev.mask & (IN_MOVED_FROM | IN_MOVED_TO)) {
      e.kind = Kind::modify;
      e.modify = Modify::name;
    } else if (ev.mask & (IN_MODIFY | IN_CLOSE_WRITE)) {
      e.kind = Kind::modify;
      e.modify = Modify::data;
    } else if (ev.mask & IN_ATTRIB) {
      e.kind = Kind::modify;
      e.modify = Modify::metadata;
    } else {
      return;
    }
    report(id, std::move(e));
    // Watches follow a folder to its new place and would go on reporting the old path. They must
    // also be gone before a move within the tree is placed again, or add() would meet EEXIST.
    if (dir && (ev.mask & IN_MOVED_FROM)) drop_under(ev.wd, name);
    if (dir && (ev.mask & (IN_CREATE | IN_MOVED_TO)) && dev != 0) {
      // Walking the new folder here would hold up reading and let the kernel's queue fill.
      push(Job{Job::Op::sub, path, id, dev, ev.wd, {}});
    }
  }

  void read_loop() {
    alignas(inotify_event) char buf[64 * 1024];
    pollfd fds[2] = {{fd_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The eventfd is never read, so once written it stays readable and the stop cannot be
      // missed.
      if (fds[1].revents) return;
      const ssize_t n = ::read(fd_.get(), buf, sizeof buf);
      if (n <= 0) continue;
      for (ssize_t at = 0; at < n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
        handle(*ev);
        // Events vary in length: the next one starts after the fixed part plus `len`, which
        // includes the padding.
        at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      }
    }
  }

  zelto_base::UniqueFd fd_;
  zelto_base::UniqueFd wake_;
  Handler handler_;

  mutable std::mutex mu_;  // the watch tables
  std::unordered_map<int, Placed> placed_;
  // From a folder's watch to those of its direct sub-folders.
  std::unordered_map<int, std::unordered_set<int>> kids_;
  std::unordered_map<std::uint64_t, std::set<int>> by_id_;
  std::map<std::uint64_t, RootWatch> roots_;

  // Guards jobs_ and stop_. It is never held together with mu_, so the two need no locking order.
  std::mutex jobs_mu_;
  std::condition_variable jobs_cv_;
  std::deque<Job> jobs_;
  bool stop_ = false;

  std::thread reader_;
  std::thread placer_;
};

}  // namespace

std::expected<std::unique_ptr<Notifier>, std::error_code> Notifier::create(Handler handler) {
  // Non-blocking, so a read that finds nothing returns to the poll instead of holding up the
  // reader's stop.
  zelto_base::UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!fd) return std::unexpected(std::error_code(errno, std::generic_category()));
  zelto_base::UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake) return std::unexpected(std::error_code(errno, std::generic_category()));
  return std::make_unique<Inotify>(std::move(fd), std::move(wake), std::move(handler));
}

}  // namespace zelto_platform::fsevents
