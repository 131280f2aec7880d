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
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace zelto_platform::fsevents {

namespace {

constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF |
                                IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

std::string join(const std::string& dir, std::string_view name) {
  if (name.empty()) return dir;
  return dir == "/" ? "/" + std::string(name) : dir + "/" + std::string(name);
}

struct Placed {
  std::uint64_t id = 0;
  std::string path;
};

struct Job {
  enum class Op : std::uint8_t { root, sub, drop } op = Op::root;
  std::string path;
  std::uint64_t id = 0;
  std::uint64_t dev = 0;  // the root's device, for sub-trees
};

class Inotify final : public Notifier {
 public:
  Inotify(zelto_base::UniqueFd fd, zelto_base::UniqueFd wake, Handler handler)
      : fd_(std::move(fd)), wake_(std::move(wake)), handler_(std::move(handler)) {
    reader_ = std::thread([this] { read_loop(); });
    placer_ = std::thread([this] { place_loop(); });
  }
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

  void watch(const std::string& path, std::uint64_t id) override {
    push(Job{Job::Op::root, path, id, 0});
  }
  void unwatch(std::uint64_t id) override { push(Job{Job::Op::drop, {}, id, 0}); }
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

  void report(std::uint64_t id, Event e) { handler_(Report{id, std::move(e)}); }

  // Removes every watch of `id`; `root` too when asked (an unwatch, a limit).
  void drop(std::uint64_t id) {
    std::lock_guard lock(mu_);
    auto it = by_id_.find(id);
    if (it != by_id_.end()) {
      for (const int wd : it->second) {
        placed_.erase(wd);
        ::inotify_rm_watch(fd_.get(), wd);
      }
      by_id_.erase(it);
    }
    roots_.erase(id);
  }

  // Drops the watches of folders at or under `path` of root `id` (moved away).
  void drop_under(std::uint64_t id, const std::string& path) {
    std::lock_guard lock(mu_);
    auto it = by_id_.find(id);
    if (it == by_id_.end()) return;
    for (auto wd = it->second.begin(); wd != it->second.end();) {
      auto p = placed_.find(*wd);
      const bool inside =
          p != placed_.end() && (p->second.path == path || p->second.path.starts_with(path + "/"));
      if (inside && roots_[id] != *wd) {
        placed_.erase(p);
        ::inotify_rm_watch(fd_.get(), *wd);
        wd = it->second.erase(wd);
      } else {
        ++wd;
      }
    }
  }

  // Watches one folder; the errno on failure.
  int add(std::uint64_t id, const std::string& path, bool is_root) {
    std::lock_guard lock(mu_);
    if (!is_root && !roots_.contains(id)) return ECANCELED;  // unwatched meanwhile
    const int wd = ::inotify_add_watch(fd_.get(), path.c_str(), kMask);
    if (wd < 0) return errno;
    placed_[wd] = Placed{id, path};
    by_id_[id].insert(wd);
    if (is_root) roots_[id] = wd;
    return 0;
  }

  // Watches the folder and every folder below it on the same device, depth first. With
  // `list`, every entry met is reported as created: it may have come before its watch.
  int place(const Job& job, bool list) {
    struct stat st {};
    if (::lstat(job.path.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    const std::uint64_t dev = job.op == Job::Op::root ? st.st_dev : job.dev;
    if (st.st_dev != dev) return 0;
    std::vector<std::string> stack{job.path};
    bool first = true;
    while (!stack.empty()) {
      {
        std::lock_guard lock(jobs_mu_);
        if (stop_) return 0;
      }
      const std::string dir = std::move(stack.back());
      stack.pop_back();
      const int err = add(job.id, dir, first && job.op == Job::Op::root);
      if (err == ENOSPC || err == EMFILE || err == ENOMEM) return err;
      if (first && err != 0) return err;
      first = false;
      if (err != 0) continue;
      zelto_base::UniqueFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!d) continue;
      DIR* stream = ::fdopendir(d.get());
      if (stream == nullptr) continue;
      (void)d.release();
      std::vector<std::string> created;
      while (const dirent* e = ::readdir(stream)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string child = join(dir, name);
        if (list) created.push_back(child);
        bool is_dir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
          struct stat cs {};
          is_dir = ::lstat(child.c_str(), &cs) == 0 && S_ISDIR(cs.st_mode) && cs.st_dev == dev;
        } else if (is_dir) {
          struct stat cs {};
          is_dir = ::lstat(child.c_str(), &cs) == 0 && cs.st_dev == dev;
        }
        if (is_dir) stack.push_back(child);
      }
      ::closedir(stream);
      if (!created.empty()) report(job.id, Event{Kind::create, Modify::any, std::move(created)});
    }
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
      if (err == 0 || err == ECANCELED) continue;
      if (job.op == Job::Op::root || err == ENOSPC || err == EMFILE || err == ENOMEM) {
        // Never half-watched: what was placed goes again.
        drop(job.id);
        handler_(Report{job.id, Error{err}});
      }
    }
  }

  void handle(const inotify_event& ev) {
    if (ev.mask & IN_Q_OVERFLOW) {
      std::vector<std::uint64_t> ids;
      {
        std::lock_guard lock(mu_);
        for (const auto& [id, wd] : roots_) ids.push_back(id);
      }
      for (const auto id : ids) report(id, Event{Kind::other, Modify::any, {}, true});
      return;
    }
    Placed where;
    bool is_root = false;
    std::uint64_t dev = 0;
    {
      std::lock_guard lock(mu_);
      auto it = placed_.find(ev.wd);
      if (it == placed_.end()) return;
      where = it->second;
      auto r = roots_.find(where.id);
      is_root = r != roots_.end() && r->second == ev.wd;
      if (ev.mask & IN_IGNORED) {
        placed_.erase(it);
        by_id_[where.id].erase(ev.wd);
        if (is_root) roots_.erase(r);
      }
      if (is_root) {
        if (auto p = placed_.find(ev.wd); p != placed_.end()) {
          struct stat st {};
          if (::lstat(p->second.path.c_str(), &st) == 0) dev = st.st_dev;
        }
      }
    }
    if (ev.mask & (IN_IGNORED | IN_MOVE_SELF)) {
      if (is_root) report(where.id, Event{Kind::other, Modify::any, {where.path}, true});
      return;
    }
    if (ev.mask & IN_DELETE_SELF) return;  // its folder reports the removal
    const std::string path = join(where.path, ev.len ? std::string_view(ev.name) : "");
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
    report(where.id, std::move(e));
    if (dir && (ev.mask & IN_MOVED_FROM)) drop_under(where.id, path);
    if (dir && (ev.mask & (IN_CREATE | IN_MOVED_TO))) {
      if (dev == 0) {
        struct stat st {};
        std::string root_path;
        {
          std::lock_guard lock(mu_);
          auto r = roots_.find(where.id);
          if (r != roots_.end()) root_path = placed_[r->second].path;
        }
        if (root_path.empty() || ::lstat(root_path.c_str(), &st) != 0) return;
        dev = st.st_dev;
      }
      push(Job{Job::Op::sub, path, where.id, dev});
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
      if (fds[1].revents) return;
      const ssize_t n = ::read(fd_.get(), buf, sizeof buf);
      if (n <= 0) continue;
      for (ssize_t at = 0; at < n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
        handle(*ev);
        at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      }
    }
  }

  zelto_base::UniqueFd fd_;
  zelto_base::UniqueFd wake_;
  Handler handler_;

  mutable std::mutex mu_;  // the watch tables
  std::unordered_map<int, Placed> placed_;
  std::unordered_map<std::uint64_t, std::set<int>> by_id_;
  std::map<std::uint64_t, int> roots_;  // id -> the root folder's watch

  std::mutex jobs_mu_;
  std::condition_variable jobs_cv_;
  std::deque<Job> jobs_;
  bool stop_ = false;

  std::thread reader_;
  std::thread placer_;
};

}  // namespace

std::expected<std::unique_ptr<Notifier>, std::error_code> Notifier::create(Handler handler) {
  zelto_base::UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!fd) return std::unexpected(std::error_code(errno, std::generic_category()));
  zelto_base::UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake) return std::unexpected(std::error_code(errno, std::generic_category()));
  return std::make_unique<Inotify>(std::move(fd), std::move(wake), std::move(handler));
}

}  // namespace zelto_platform::fsevents
