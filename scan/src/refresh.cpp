#include "zelto_scan/refresh.hpp"

#include "zelto_scan/path.hpp"
#include "zelto_scan/walk.hpp"

#include <sys/stat.h>

#include <optional>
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

struct Walkers {
  Walkers()
      : shallow(Fence::from_mounts(table), MountPoints::from_mounts(table), 1),
        deep(Fence::from_mounts(table), MountPoints::from_mounts(table), 0) {}
  std::vector<zelto_platform::MountRecord> table = zelto_platform::read_mountinfo();
  Walker shallow;  // one folder's listing: not worth worker threads
  Walker deep;
};

std::expected<Finished, std::error_code> walk(Walker& w, const std::string& path,
                                              const std::vector<std::string>& excludes,
                                              std::optional<std::uint16_t> max_depth,
                                              std::uint16_t node_depth, Finished& sums) {
  TreeScan scan = TreeScan::create(path, ScanOptions{excludes, max_depth, node_depth});
  auto done = w.run(scan);
  if (!done) return std::unexpected(done.error());
  Finished f = finish(std::move(scan));
  sums.dirs += f.dirs;
  sums.files += f.files;
  sums.bytes += f.bytes;
  sums.errors += f.errors;
  return f;
}

// Takes over what a walk read of a folder; where the node sits stays the old one's.
DirNode replaced(const DirNode& old, DirNode&& fresh, std::optional<std::size_t> parent) {
  fresh.path = old.path;
  fresh.depth = old.depth;
  fresh.parent = parent;
  return std::move(fresh);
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

  std::unordered_map<std::size_t, std::vector<std::size_t>> kids;
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    if (nodes[i].parent && rewalk.contains(*nodes[i].parent)) kids[*nodes[i].parent].push_back(i);
  }

  std::optional<Walkers> walkers;
  if (!rewalk.empty()) walkers.emplace();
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
    if (old.depth >= node_depth) {
      auto f = walk(walkers->deep, old.path, excludes, std::nullopt, 0, out);
      if (!f) return std::unexpected(f.error());
      list.push_back(replaced(old, std::move(f->nodes[0]), parent));
      continue;
    }
    auto f = walk(walkers->shallow, old.path, excludes, 1, 1, out);
    if (!f) return std::unexpected(f.error());
    std::unordered_set<std::string> present;
    for (std::size_t i = 1; i < f->nodes.size(); ++i) present.insert(path_key(f->nodes[i].path));
    std::unordered_set<std::string> kept;
    for (const std::size_t c : kids[l]) {
      const std::string k = path_key(nodes[c].path);
      if (!present.contains(k) || changed_keys.contains(k))
        dropped[c] = true;
      else
        kept.insert(k);
    }
    const std::size_t self = list.size();
    list.push_back(replaced(old, std::move(f->nodes[0]), parent));
    const auto sub_depth = static_cast<std::uint16_t>(node_depth - old.depth - 1);
    for (std::size_t i = 1; i < f->nodes.size(); ++i) {
      const std::string& sub = f->nodes[i].path;
      if (kept.contains(path_key(sub))) continue;
      auto whole = walk(walkers->deep, sub, excludes, std::nullopt, sub_depth, out);
      if (!whole) return std::unexpected(whole.error());
      const std::size_t base = list.size();
      for (auto& n : whole->nodes) {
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
