/*
 * Turns entries met during a scan into a tree of folder nodes with sizes, counts and kinds.
 * TreeScan::create puts the root in both the tree and the queue, then visit counts an entry, hands
 * it to add and queues the folder if it is to be read. Folders too deep for a node of their own
 * are charged to the nearest ancestor that has one. Node totals stay per folder until finish rolls
 * them up, so finish must come after the last visit.
 */
#include "zelto_scan/tree.hpp"

#include "zelto_base/path_text.hpp"
#include "zelto_scan/path.hpp"

#include <sys/stat.h>

#include <algorithm>

namespace zelto_scan {
namespace {

DirNode make_node(std::optional<std::size_t> parent, std::string path, std::uint16_t depth) {
  DirNode n;
  n.parent = parent;
  n.path = std::move(path);
  n.depth = depth;
  return n;
}

}  // namespace

// An empty value means no known time, so a known time wins over it and two empty ones stay empty.
std::optional<std::uint64_t> newest_of(std::optional<std::uint64_t> a,
                                       std::optional<std::uint64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::max(*a, *b);
}

std::string Entry::path() const {
  return join_path(folder, name);
}

Entry entry_from(std::string_view folder, std::string_view name, std::uint32_t type_bits,
                 const FileStatus* status, std::uint16_t depth) {
  Entry e;
  e.folder = folder;
  e.name = name;
  e.depth = depth;
  const std::uint32_t fmt = type_bits & S_IFMT;
  if (fmt == S_IFDIR) {
    e.is_dir = true;
  } else if (fmt == S_IFLNK) {
    e.is_link = true;
    // A link counts as a folder only when the given status describes a folder; without a status it
    // stays a plain link.
    e.is_dir = status && (status->mode & S_IFMT) == S_IFDIR;
  } else {
    e.size = status ? status->size : 0;
  }
  // A time before 1970 is left out: cast to unsigned, -1 second would become a huge value and win
  // in newest_of.
  if (status && status->has_mtime && status->mtime_sec >= 0) {
    e.modified = static_cast<std::uint64_t>(status->mtime_sec);
  }
  return e;
}

// Names sit back to back in one string, and ends_ holds where each one stops plus the folder flag.
// Folder "a" then file "bc" give names_ "abc" and ends 1 (flagged) and 3, so item 1 is read back
// as bytes 1 to 3.
void ChildList::push_back(std::string_view name_bytes, bool is_dir) {
  if (zelto_base::path_text::is_utf8(name_bytes)) {
    names_.append(name_bytes);
  } else {
    names_.append(zelto_base::path_text::lossy(name_bytes));
  }
  // Offsets keep one bit for the folder flag; a single folder never holds 2 GiB of names.
  auto end = static_cast<std::uint32_t>(std::min<std::size_t>(names_.size(), ~kDirBit));
  ends_.push_back(end | (is_dir ? kDirBit : 0));
}

void ChildList::append(const ChildList& other) {
  // Taken before the names are joined, because the other list's offsets must move by the old
  // length: with 5 bytes here, an end of 3 becomes 8 and keeps its flag.
  const std::size_t base = names_.size();
  names_.append(other.names_);
  for (std::uint32_t e : other.ends_) {
    const auto end =
        static_cast<std::uint32_t>(std::min<std::size_t>(base + (e & ~kDirBit), ~kDirBit));
    ends_.push_back(end | (e & kDirBit));
  }
}

// The index is not checked, so it must be below the number of names added.
Child ChildList::operator[](std::size_t i) const {
  const std::uint32_t end = ends_[i] & ~kDirBit;
  const std::uint32_t begin = i == 0 ? 0 : (ends_[i - 1] & ~kDirBit);
  return Child{std::string_view(names_).substr(begin, end - begin), (ends_[i] & kDirBit) != 0};
}

void ChildList::shrink_to_fit() {
  names_.shrink_to_fit();
  ends_.shrink_to_fit();
}

// Rebuilds the lookup from nodes and drops the remembered folder, whose position may no longer
// fit.
void Tree::reindex() {
  index.clear();
  index.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) index.emplace(nodes[i].path, i);
  last.reset();
}

std::size_t Tree::add_node(std::optional<std::size_t> parent, std::string path,
                           std::uint16_t depth) {
  const std::size_t at = nodes.size();
  // The index takes its copy of the path before the next line moves it away.
  index.emplace(path, at);
  nodes.push_back(make_node(parent, std::move(path), depth));
  return at;
}

// Climbs from the entry's folder to the first path with a node; direct means no climb was needed.
// With node_depth 1, a file in /r/a/b is summed into /r/a but not listed among its children. If no
// ancestor has a node, the entry is dropped, totals included. The last lookup is kept, so further
// entries of the same folder skip the climb.
void add(Tree& tree, const ScanOptions& options, const Entry& entry) {
  if (entry.folder.empty()) return;
  std::size_t found = 0;
  bool direct = false;
  if (tree.last && tree.last->parent == entry.folder) {
    found = tree.last->index;
    direct = tree.last->direct;
  } else {
    std::optional<std::string_view> at = entry.folder;
    bool hit = false;
    bool first = true;
    while (at) {
      auto it = tree.index.find(std::string(*at));
      if (it != tree.index.end()) {
        found = it->second;
        direct = first;
        hit = true;
        break;
      }
      first = false;
      at = parent_path(*at);
    }
    if (!hit) return;
    if (!tree.last) tree.last.emplace();
    tree.last->parent.assign(entry.folder);
    tree.last->index = found;
    tree.last->direct = direct;
  }

  if (direct) tree.nodes[found].children.push_back(entry.name, entry.is_dir);

  if (entry.is_dir) {
    tree.totals.dirs += 1;
    // A node is made only under the folder's real parent, and a link to a folder gets none.
    if (direct && !entry.is_link && (!options.node_depth || entry.depth <= *options.node_depth)) {
      tree.add_node(found, entry.path(), entry.depth);
    }
    return;
  }

  tree.totals.files += 1;
  tree.totals.bytes += entry.size;
  DirNode& node = tree.nodes[found];
  node.files += 1;
  node.bytes += entry.size;
  node.newest = newest_of(node.newest, entry.modified);
  const kind::Kind k = entry.is_link ? kind::Kind::info : kind::of(entry.name, entry.size);
  node.kinds.add(k, entry.size);
}

TreeScan TreeScan::create(std::string_view root, ScanOptions options) {
  TreeScan s;
  s.root = normal_path(root);
  s.options = std::move(options);
  // Kept in the walk's own path form, so a folder's excluded names are found by comparison.
  for (auto& ex : s.options.excludes) ex = normal_path(ex);
  // Node and queue share the normalised root, so entries read from that folder find node 0 by
  // plain comparison.
  s.tree.add_node(std::nullopt, s.root, 0);
  s.walk.queue.push_back(QueuedFolder{s.root, 0});
  return s;
}

// The caller decides may_enter; the depth limit is applied here. With max_depth 2, a folder at
// depth 1 is queued, while one at depth 2 is counted but not read.
void TreeScan::visit(const Entry& entry, bool may_enter) {
  if (entry.is_dir) {
    walk.dirs += 1;
  } else {
    walk.files += 1;
    walk.bytes += entry.size;
  }
  add(tree, options, entry);
  if (entry.is_dir && !entry.is_link && may_enter &&
      (!options.max_depth || entry.depth < *options.max_depth)) {
    walk.queue.push_back(QueuedFolder{entry.path(), entry.depth});
  }
}

// Walks backwards because a node is added after its parent, so a child's total is complete before
// it is passed up. Own bytes of 10, 5 and 3 for /r, /r/a and /r/a/b become totals of 18, 8 and 3.
// Node 0 has nothing above it and is not visited.
void roll_up(std::vector<DirNode>& nodes) {
  for (auto& n : nodes) n.total_bytes = n.bytes;
  for (std::size_t i = nodes.size(); i-- > 1;) {
    if (!nodes[i].parent) continue;
    DirNode& parent = nodes[*nodes[i].parent];
    parent.total_bytes += nodes[i].total_bytes;
    parent.newest = newest_of(parent.newest, nodes[i].newest);
  }
}

// Leaves the scan's tree, walk and seen set empty; the nodes are moved out before the tree is
// reset.
Finished finish(TreeScan&& scan) {
  auto& nodes = scan.tree.nodes;
  roll_up(nodes);
  for (auto& n : nodes) n.children.shrink_to_fit();
  Finished f;
  f.dirs = scan.walk.dirs;
  f.files = scan.walk.files;
  f.bytes = scan.walk.bytes;
  f.errors = scan.walk.errors;
  f.nodes = std::move(nodes);
  scan.tree = Tree{};
  scan.walk = Walk{};
  scan.seen.clear();
  return f;
}

}  // namespace zelto_scan
