/*
 * Searches the stored scan trees for folders and files whose names match a query. ScanCache::find
 * drops expired trees, walks the rest from newest to oldest and loads node lists as needed; rank
 * grades each name and a set of path keys keeps the first, newest hit. fill_subtrees then adds
 * file counts and kinds to hits that are nodes. Unreadable trees are dropped after the walk, and
 * both result lists are sorted before they are cut to the limit.
 */
#include "zelto_desktop_lib/cache/found.hpp"
#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/cache/scan_cache.hpp"

#include <zelto_base/path_text.hpp>

#include <algorithm>
#include <unordered_set>

namespace zelto_desktop_lib::cache {

using zelto_scan::DirNode;

std::string_view match_word(Match m) {
  switch (m) {
    case Match::exact:
      return "exact";
    case Match::prefix:
      return "prefix";
    case Match::contains:
      return "contains";
  }
  // Reached only by a value outside the three enumerators.
  return "contains";
}

std::optional<Match> rank(std::string_view folded_name, std::string_view folded_query) {
  // The tests run from strictest to loosest, since an exact name is also a prefix and contains the
  // query. For "doc", "doc" is exact, "docs" a prefix and "mydoc" contains it. An empty query is a
  // prefix of each non-empty name.
  if (folded_name == folded_query) return Match::exact;
  if (folded_name.starts_with(folded_query)) return Match::prefix;
  if (folded_name.find(folded_query) != std::string_view::npos) return Match::contains;
  return std::nullopt;
}

std::optional<std::string_view> last_name(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // "/a/b/" has become "/a/b" and yields "b". The root "/" keeps its slash and yields an empty
  // name, so it is no hit.
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

namespace {

std::string joined(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // Avoids a double slash below the root: "/" and "etc" give "/etc".
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// The files and kinds under every hit folder of one tree in one forward pass: each node adds
// itself to the hits among its ancestors (and itself). Node lists hold parents first.
void fill_subtrees(const std::vector<DirNode>& nodes,
                   const std::vector<std::pair<std::size_t, std::size_t>>& hits,
                   std::vector<Found>& found) {
  if (hits.empty()) return;
  // Signed, so that -1 can mark a node that is no hit; other values are positions in found.
  std::vector<std::int64_t> hit_of(nodes.size(), -1);  // node -> its Found, when a hit
  for (const auto& [node, at] : hits) hit_of[node] = static_cast<std::int64_t>(at);
  std::vector<std::uint64_t> files(hits.size(), 0);
  std::vector<zelto_scan::kind::Mix> mixes(hits.size());
  std::vector<std::size_t> index_of(found.size(), 0);
  // Leads back from a position in found to the hit's slot. found also holds entries of other trees
  // and folders without a node; their slots stay 0 and are not looked up.
  for (std::size_t h = 0; h < hits.size(); ++h) index_of[hits[h].second] = h;
  // find adds hits in rising node order, so the front one has the lowest index.
  const std::size_t first = hits.front().first;
  for (std::size_t i = first; i < nodes.size(); ++i) {
    std::optional<std::size_t> up = i;
    while (up) {
      // The climb goes on past a hit because hits can nest: with nodes 1 and 2 both hits and 2
      // inside 1, the files of node 2 count for both.
      if (hit_of[*up] >= 0) {
        const std::size_t h = index_of[static_cast<std::size_t>(hit_of[*up])];
        files[h] += nodes[i].files;
        mixes[h].merge(nodes[i].kinds);
      }
      if (*up < first) break;  // nothing above the first hit is one
      up = nodes[*up].parent;
    }
  }
  for (std::size_t h = 0; h < hits.size(); ++h) {
    Found& f = found[hits[h].second];
    f.files = files[h];
    f.kinds = mixes[h].entries();
    sort_found_kinds(f.kinds);
  }
}

}  // namespace

// The query is compared as given, while names pass through search_key, so the caller must fold it
// the same way.
FindResult ScanCache::find(std::string_view query, std::uint64_t now, std::uint64_t max_age,
                           std::size_t limit) {
  load();
  FindResult out;
  const std::size_t before = trees_.size();
  drop_trees_where(
      [&](const StoredTree& t) { return expired(t.set.net, t.set.scanned_at, max_age, now); });
  // The index is rewritten only when a tree has expired; a failed save does not stop the search.
  if (trees_.size() != before) (void)save_index();

  // Positions are sorted instead of the trees, so trees_ keeps its own order.
  std::vector<std::size_t> order(trees_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return trees_[a].set.scanned_at > trees_[b].set.scanned_at;
  });

  std::unordered_set<std::string> seen;
  // Dropping a tree inside the loop would shift the positions held in order, so bad files are only
  // noted here.
  std::vector<std::string> broken;
  for (const std::size_t at : order) {
    if (!trees_[at].nodes) {
      unload_extra({});
      auto read = read_nodes_or(dir_, trees_[at].set.file);
      if (!read) {
        // An I/O failure may pass, so that tree is skipped for this search but stays in the index.
        if (read.error() == NodesFailure::bad) broken.push_back(trees_[at].set.file);
        continue;
      }
      trees_[at].nodes = std::move(*read);
    }
    const StoredTree& tree = trees_[at];
    const auto& nodes = *tree.nodes;
    // Parents come first, so the front node is the root of the tree; an empty list is reported
    // with an empty path.
    out.searched.push_back(Searched{nodes.empty() ? std::string() : nodes.front().path,
                                    tree.set.scanned_at, tree.set.patched_at, tree.set.net,
                                    tree.set.node_depth});
    std::vector<std::pair<std::size_t, std::size_t>> hits;  // node, position in found
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const DirNode& n = nodes[i];
      if (const auto name = last_name(n.path)) {
        const auto m = rank(search_key(*name), query);
        // The match is tested first, so seen holds only paths that were reported, and an older
        // tree cannot add the same path again.
        if (m && seen.insert(key(n.path)).second) {
          hits.emplace_back(i, out.found.size());
          out.found.push_back(
              Found{n.total_bytes, std::nullopt, n.path, {}, tree.set.scanned_at, *m});
        }
      }
      for (const auto child : n.children) {
        // Shallower folders are nodes of their own and were met above.
        if (child.is_dir && n.depth < tree.set.node_depth) continue;
        const auto m = rank(search_key(child.name), query);
        if (!m) continue;
        std::string path = joined(n.path, child.name);
        if (!seen.insert(key(path)).second) continue;
        if (child.is_dir) {
          // A folder below the stored depth has no node, so its size and file count stay unset.
          out.found.push_back(
              Found{std::nullopt, std::nullopt, std::move(path), {}, tree.set.scanned_at, *m});
        } else {
          out.files.push_back(FoundFile{std::move(path), tree.set.scanned_at,
                                        zelto_scan::kind::of(child.name, 0), *m});
        }
      }
    }
    // Must run before sort_found, because hits refer to places in out.found.
    fill_subtrees(nodes, hits, out.found);
  }

  if (!broken.empty()) {
    drop_trees_where([&](const StoredTree& t) {
      return std::find(broken.begin(), broken.end(), t.set.file) != broken.end();
    });
    (void)save_index();
  }
  unload_extra({});

  sort_found(out.found);
  sort_found_files(out.files);
  // The limit holds for each list separately and more sums both cuts: with a limit of 50, 70
  // folders and 55 files give 20 + 5 = 25.
  if (out.found.size() > limit) {
    out.more += out.found.size() - limit;
    out.found.resize(limit);
  }
  if (out.files.size() > limit) {
    out.more += out.files.size() - limit;
    out.files.resize(limit);
  }
  return out;
}

}  // namespace zelto_desktop_lib::cache
