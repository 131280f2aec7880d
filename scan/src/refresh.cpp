#include "zelto_scan/refresh.hpp"

#include "zelto_scan/path.hpp"
#include "zelto_scan/walk.hpp"

#include <sys/stat.h>

#include "zelto_platform/cpus.hpp"
#include "zelto_platform/ioprio.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace zelto_scan::refresh {

std::string path_key(std::string_view path) {
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  if (end == 1 && path[0] == '/') return "/";
  return std::string(path.substr(0, end));
}

namespace {

// Takes over what a walk read of a folder; where the node sits stays the old one's.
DirNode replaced(const DirNode& old, DirNode&& fresh, std::optional<std::size_t> parent) {
  fresh.path = old.path;
  fresh.depth = old.depth;
  fresh.parent = parent;
  return std::move(fresh);
}

void add_sums(Finished& to, const Finished& f) {
  to.dirs += f.dirs;
  to.files += f.files;
  to.bytes += f.bytes;
  to.errors += f.errors;
}

// One folder to read: a re-walked node's listing (shallow) or its whole subtree (deep), or a
// new sub-folder of a shallow one, walked whole.
struct Job {
  enum class Kind : std::uint8_t { shallow, deep, sub } kind = Kind::shallow;
  std::size_t node = 0;  // the re-walked node (for a sub: the shallow one it came from)
  std::string path;
  std::uint16_t node_depth = 0;
  std::expected<Finished, std::error_code> result = Finished{};
};

// Every folder of one refresh, read in one pass: each worker walks whole jobs with a
// single-threaded walker, and a listing that finds new sub-folders queues their walks at
// once. Jobs too large for one thread are walked afterwards, each on every processor.
class Pass {
 public:
  Pass(const std::vector<DirNode>& nodes, const std::vector<std::string>& excludes,
       const std::unordered_map<std::size_t, std::vector<std::size_t>>& kids,
       const std::unordered_set<std::string>& changed_keys, std::uint16_t node_depth)
      : nodes_(nodes),
        excludes_(excludes),
        kids_(kids),
        changed_(changed_keys),
        node_depth_(node_depth),
        table_(zelto_platform::read_mountinfo()),
        fence_(Fence::from_mounts(table_)),
        mounts_(MountPoints::from_mounts(table_)) {}

  void add(Job job) { jobs_.push_back(std::move(job)); }
  void add_large(Job job) { large_.push_back(std::move(job)); }

  void run() {
    const std::size_t n = jobs_.size();
    for (std::size_t i = 0; i < n; ++i) ready_.push_back(i);
    const unsigned threads =
        static_cast<unsigned>(std::clamp<std::size_t>(n, 1, zelto_platform::usable_cpus()));
    const int io = zelto_platform::io_priority_of_this_thread();
    {
      std::vector<std::jthread> workers;
      for (unsigned t = 1; t < threads; ++t) {
        workers.emplace_back([this, io] {
          zelto_platform::set_io_priority_of_this_thread(io);
          work();
        });
      }
      work();
    }
    if (!large_.empty()) {
      Walker all(fence_, mounts_, 0);
      for (auto& job : large_) job.result = walk(all, job);
    }
  }

  // The result of each kind of job, by node (subs by their path's key).
  std::unordered_map<std::size_t, Job*> by_node() {
    std::unordered_map<std::size_t, Job*> out;
    for (auto& j : jobs_) {
      if (j.kind != Job::Kind::sub) out[j.node] = &j;
    }
    for (auto& j : large_) out[j.node] = &j;
    return out;
  }
  std::unordered_map<std::string, Job*> subs() {
    std::unordered_map<std::string, Job*> out;
    for (auto& j : jobs_) {
      if (j.kind == Job::Kind::sub) out[path_key(j.path)] = &j;
    }
    return out;
  }

 private:
  std::expected<Finished, std::error_code> walk(Walker& w, const Job& job) const {
    const std::optional<std::uint16_t> max_depth =
        job.kind == Job::Kind::shallow ? std::optional<std::uint16_t>(1) : std::nullopt;
    TreeScan scan = TreeScan::create(job.path, ScanOptions{excludes_, max_depth, job.node_depth});
    auto done = w.run(scan);
    if (!done) return std::unexpected(done.error());
    return finish(std::move(scan));
  }

  // The sub-folders of a fresh listing that are new or changed: each is walked whole.
  std::vector<Job> subs_of(const Job& job) const {
    std::vector<Job> out;
    std::unordered_set<std::string> known;
    if (auto k = kids_.find(job.node); k != kids_.end()) {
      for (const std::size_t c : k->second) known.insert(path_key(nodes_[c].path));
    }
    const auto sub_depth = static_cast<std::uint16_t>(node_depth_ - nodes_[job.node].depth - 1);
    const auto& fresh = job.result->nodes;
    for (std::size_t i = 1; i < fresh.size(); ++i) {
      const std::string k = path_key(fresh[i].path);
      if (known.contains(k) && !changed_.contains(k)) continue;
      out.push_back(Job{Job::Kind::sub, job.node, fresh[i].path, sub_depth, Finished{}});
    }
    return out;
  }

  void work() {
    Walker w(fence_, mounts_, 1);
    std::unique_lock lock(mu_);
    for (;;) {
      cv_.wait(lock, [&] { return !ready_.empty() || busy_ == 0; });
      if (ready_.empty()) return;
      const std::size_t at = ready_.front();
      ready_.pop_front();
      ++busy_;
      Job& job = jobs_[at];  // a deque: a reference stays good while others are added
      lock.unlock();
      job.result = walk(w, job);
      std::vector<Job> more;
      if (job.kind == Job::Kind::shallow && job.result) more = subs_of(job);
      lock.lock();
      for (auto& m : more) {
        jobs_.push_back(std::move(m));
        ready_.push_back(jobs_.size() - 1);
      }
      --busy_;
      cv_.notify_all();
    }
  }

  const std::vector<DirNode>& nodes_;
  const std::vector<std::string>& excludes_;
  const std::unordered_map<std::size_t, std::vector<std::size_t>>& kids_;
  const std::unordered_set<std::string>& changed_;
  std::uint16_t node_depth_;
  std::vector<zelto_platform::MountRecord> table_;
  Fence fence_;
  MountPoints mounts_;

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  std::deque<std::size_t> ready_;
  std::size_t busy_ = 0;
  std::vector<Job> large_;
};

// Entries a folder's stored node stands for: its listing, or for a node holding its whole
// unnoded subtree, every file below it as well.
std::uint64_t entries_of(const DirNode& n) {
  return n.children.size() + n.files;
}

}  // namespace

std::expected<Finished, std::error_code> refresh(const std::vector<DirNode>& nodes,
                                                 std::uint16_t node_depth,
                                                 const std::vector<std::string>& excludes,
                                                 const std::vector<std::string>& changed) {
  Finished out;
  if (nodes.empty()) return out;

  std::unordered_map<std::string, std::size_t> index;
  index.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) index.emplace(path_key(nodes[i].path), i);

  const std::string root_key = path_key(nodes[0].path);
  std::unordered_set<std::size_t> rewalk;
  std::unordered_map<std::size_t, bool> is_folder;
  std::unordered_set<std::string> changed_keys;
  for (const auto& p : changed) {
    changed_keys.insert(path_key(p));
    if (!path_under(p, nodes[0].path)) continue;
    std::optional<std::size_t> candidate;
    const std::string normal = normal_path(p);
    if (path_key(normal) == root_key) {
      candidate = 0;
    } else {
      std::optional<std::string_view> up = parent_path(normal);
      while (up && !candidate) {
        if (auto hit = index.find(path_key(*up)); hit != index.end())
          candidate = hit->second;
        else
          up = parent_path(*up);
      }
    }
    while (candidate) {
      auto memo = is_folder.find(*candidate);
      if (memo == is_folder.end()) {
        struct stat st {};
        const bool dir = ::lstat(nodes[*candidate].path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        memo = is_folder.emplace(*candidate, dir).first;
      }
      if (memo->second) {
        rewalk.insert(*candidate);
        break;
      }
      candidate = nodes[*candidate].parent;
    }
  }

  if (rewalk.empty()) {
    out.nodes = nodes;
    roll_up(out.nodes);
    return out;
  }

  // What the stored tree says the reading costs, against reading the whole root again.
  std::uint64_t whole = 0;
  for (const auto& n : nodes) whole += n.files + (n.depth < node_depth ? n.children.size() : 0);
  std::uint64_t asked = 0;
  for (const std::size_t l : rewalk) asked += entries_of(nodes[l]);
  if (rewalk.contains(0) && nodes[0].depth >= node_depth) asked = whole;
  // A small tree is read in no time either way, and keeps what a refresh promises: times
  // of folders not read again are never lowered.
  constexpr std::uint64_t kWorthAFullWalk = 100'000;
  if (whole >= kWorthAFullWalk && 2 * asked >= whole) {
    // Half the tree or more: one full walk costs less than its parts and their splicing.
    Walker all;
    TreeScan scan =
        TreeScan::create(nodes[0].path, ScanOptions{excludes, std::nullopt, node_depth});
    auto done = all.run(scan);
    if (!done) return std::unexpected(done.error());
    return finish(std::move(scan));
  }

  std::unordered_map<std::size_t, std::vector<std::size_t>> kids;
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    if (nodes[i].parent && rewalk.contains(*nodes[i].parent)) kids[*nodes[i].parent].push_back(i);
  }

  Pass pass(nodes, excludes, kids, changed_keys, node_depth);
  const std::uint64_t share = std::max<std::uint64_t>(whole / zelto_platform::usable_cpus(), 1);
  // Largest first: a big folder taken last would keep every other worker waiting.
  std::vector<std::size_t> order(rewalk.begin(), rewalk.end());
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return entries_of(nodes[a]) > entries_of(nodes[b]);
  });
  for (const std::size_t l : order) {
    const DirNode& n = nodes[l];
    if (n.depth < node_depth) {
      pass.add(Job{Job::Kind::shallow, l, n.path, 1, Finished{}});
    } else if (entries_of(n) > share) {
      pass.add_large(Job{Job::Kind::deep, l, n.path, 0, Finished{}});
    } else {
      pass.add(Job{Job::Kind::deep, l, n.path, 0, Finished{}});
    }
  }
  pass.run();
  auto read = pass.by_node();
  auto subs = pass.subs();

  std::vector<std::optional<std::size_t>> moved(nodes.size());
  std::vector<bool> dropped(nodes.size(), false);
  auto& list = out.nodes;
  list.reserve(nodes.size());
  for (std::size_t l = 0; l < nodes.size(); ++l) {
    const DirNode& old = nodes[l];
    if (dropped[l]) continue;
    std::optional<std::size_t> parent;
    if (old.parent) {
      if (*old.parent >= nodes.size() || !moved[*old.parent]) continue;
      parent = moved[*old.parent];
    }
    moved[l] = list.size();
    if (!rewalk.contains(l)) {
      list.push_back(old);
      list.back().parent = parent;
      continue;
    }
    Job& job = *read.at(l);
    if (!job.result) return std::unexpected(job.result.error());
    Finished& f = *job.result;
    add_sums(out, f);
    if (job.kind == Job::Kind::deep) {
      list.push_back(replaced(old, std::move(f.nodes[0]), parent));
      continue;
    }
    std::unordered_set<std::string> present;
    for (std::size_t i = 1; i < f.nodes.size(); ++i) present.insert(path_key(f.nodes[i].path));
    for (const std::size_t c : kids[l]) {
      const std::string k = path_key(nodes[c].path);
      if (!present.contains(k) || changed_keys.contains(k)) dropped[c] = true;
    }
    const std::size_t self = list.size();
    std::vector<std::string> sub_paths;
    for (std::size_t i = 1; i < f.nodes.size(); ++i) sub_paths.push_back(f.nodes[i].path);
    list.push_back(replaced(old, std::move(f.nodes[0]), parent));
    for (const auto& sub : sub_paths) {
      auto hit = subs.find(path_key(sub));
      if (hit == subs.end()) continue;  // kept: its old subtree follows in the list
      if (!hit->second->result) return std::unexpected(hit->second->result.error());
      Finished& whole_sub = *hit->second->result;
      add_sums(out, whole_sub);
      const std::size_t base = list.size();
      for (auto& n : whole_sub.nodes) {
        n.parent = n.parent ? std::optional<std::size_t>(*n.parent + base) : self;
        n.depth = static_cast<std::uint16_t>(n.depth + old.depth + 1);
        list.push_back(std::move(n));
      }
    }
  }
  roll_up(list);
  return out;
}

}  // namespace zelto_scan::refresh
