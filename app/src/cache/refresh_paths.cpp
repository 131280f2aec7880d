/*
 * Adjusts cached trees and views after folders have changed, in two ways. refresh_paths rescans
 * the changed folders inside each stored tree, writes the tree back and then decides per view
 * whether to drop it or flag it stale. note_marks reads nothing from disk and only records that
 * watched places changed. Folders that could not be refreshed go into a tree's dirty list, which
 * ScanCache::derive consults later, so a tree with old parts can still answer for its other
 * folders.
 */
#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/cache/scan_cache.hpp"

#include <zelto_scan/deflate.hpp>
#include <zelto_scan/refresh.hpp>
#include <zelto_scan/store.hpp>

#include <algorithm>

namespace zelto_desktop_lib::cache {

namespace {

// Writes a refreshed node list over its tree file; false when any part of that fails.
bool write_tree(const std::filesystem::path& dir, const std::string& file,
                const std::vector<zelto_scan::DirNode>& nodes) {
  auto f = Folder::open(dir, true);
  if (!f) return false;
  auto trees = f->sub(kTreesFolder, true);
  if (!trees) return false;
  auto packed = zelto_scan::store::deflate(zelto_scan::store::encode_nodes(nodes));
  return packed && write_temp(*trees, file, *packed).has_value();
}

}  // namespace

// Paths are compared by key, while the rescan gets them as given. Entries and trees whose root
// lies inside a changed folder are dropped first, so the loop over trees_ meets only trees that
// contain a change or are unrelated to it.
void ScanCache::refresh_paths(
    const std::vector<std::string>& paths, std::uint64_t now,
    const std::function<std::vector<std::string>(const std::string&)>& excludes,
    const std::function<void()>& before_first) {
  load();
  if (paths.empty()) return;
  std::vector<std::string> keys;
  for (const auto& p : paths) keys.push_back(key(p));
  auto under_a_change = [&](const std::string& root) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const std::string& k) { return under(root, k); });
  };
  drop_entries_where([&](const Entry& e) { return under_a_change(e.root); });
  drop_trees_where([&](const StoredTree& t) { return under_a_change(t.set.root); });

  // Trees whose file cannot be read are collected here and dropped after the loop, because
  // drop_trees_where erases from trees_, which the loop is iterating.
  std::vector<std::string> broken;
  bool announced = false;
  for (auto& t : trees_) {
    // The two lists stay in step: entry i of both stands for the same folder, as a key for the
    // dirty list and as a path for the rescan.
    std::vector<std::string> held_keys;
    std::vector<std::string> held_paths;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!under(keys[i], t.set.root)) continue;
      held_keys.push_back(keys[i]);
      held_paths.push_back(paths[i]);
    }
    if (held_keys.empty()) continue;
    auto keep_dirty = [&] {
      t.set.dirty.insert(t.set.dirty.end(), held_keys.begin(), held_keys.end());
    };
    // A tree with older dirty folders is not refreshed: only the paths of this call would be
    // rescanned, and the older ones would stay out of date.
    if (!t.set.dirty.empty()) {
      keep_dirty();
      continue;
    }
    if (!t.nodes) {
      t.nodes = read_nodes(dir_, t.set.file);
      if (!t.nodes) {
        broken.push_back(t.set.file);
        continue;
      }
    }
    // The root path in element 0 is needed for the excludes call below, so an empty list must
    // leave the loop here.
    if (t.nodes->empty()) {
      keep_dirty();
      continue;
    }
    // before_first runs at most once per call, and not at all when no tree reaches the rescan.
    if (!announced) {
      announced = true;
      if (before_first) before_first();
    }
    auto fresh = zelto_scan::refresh::refresh(*t.nodes, t.set.node_depth,
                                              excludes((*t.nodes)[0].path), held_paths);
    // A tree that could not be written back counts as not refreshed: the old file would
    // otherwise pass for the refreshed one after a restart.
    if (!fresh || !write_tree(dir_, t.set.file, fresh->nodes)) {
      keep_dirty();
      continue;
    }
    // Replaced only after the file was written, so memory and disk hold the same nodes.
    t.nodes = std::move(fresh->nodes);
    t.set.patched_at = now;
  }
  if (!broken.empty()) {
    drop_trees_where([&](const StoredTree& t) {
      return std::find(broken.begin(), broken.end(), t.set.file) != broken.end();
    });
  }

  // Views a clean tree can answer again with their folders down to at least two levels.
  auto derivable = [&](const std::string& root) {
    for (const auto& t : trees_) {
      if (!under(root, t.set.root) || !t.set.dirty.empty() || !t.nodes) continue;
      for (const auto& n : *t.nodes) {
        // With node_depth 4, a folder at depth 2 passes (3 < 4) and one at depth 3 does not (4 < 4
        // is false). The limit fits the one in ScanCache::derive, which may refuse a folder with
        // one level or less left below it.
        if (n.depth + 1 < t.set.node_depth && key(n.path) == root) return true;
      }
    }
    return false;
  };
  auto holds_a_change = [&](const std::string& root) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const std::string& k) { return under(k, root); });
  };
  // Dropping a derivable view makes the next get build it from the refreshed tree. The views that
  // remain keep their old content, so they are flagged stale below, in the index entry and in the
  // copy in memory.
  drop_entries_where([&](const Entry& e) { return holds_a_change(e.root) && derivable(e.root); });
  for (auto& e : entries_) {
    if (!holds_a_change(e.root)) continue;
    e.stale = true;
    for (auto& v : recent_) {
      if (key(v.root) == e.root) v.stale = true;
    }
  }
  // Must follow the derivable checks, which skip trees whose nodes are not in memory.
  unload_extra({});
  (void)save_index();
}

// Neither loads nor saves the index; the result tells the caller whether anything was added. Views
// in recent_ need no update, since get copies the stale flag from the entry.
bool ScanCache::note_marks(const std::vector<watch::Mark>& marks) {
  // A mark at /a/b concerns the root /a, which contains it. It concerns /a/b/c only when its tree
  // flag is set.
  auto concerns = [](const watch::Mark& m, const std::string& root) {
    return under(m.key, root) || (m.tree && under(root, m.key));
  };
  bool changed = false;
  for (auto& e : entries_) {
    if (e.stale) continue;
    if (std::any_of(marks.begin(), marks.end(),
                    [&](const auto& m) { return concerns(m, e.root); })) {
      e.stale = true;
      changed = true;
    }
  }
  for (auto& t : trees_) {
    for (const auto& m : marks) {
      if (!concerns(m, t.set.root)) continue;
      const bool known =
          std::any_of(t.set.changed.begin(), t.set.changed.end(),
                      [&](const auto& c) { return c.key == m.key && c.tree == m.tree; });
      // Without this check a folder that keeps changing would add the same mark again and again,
      // and each call would report a change.
      if (known) continue;
      t.set.changed.push_back(m);
      changed = true;
    }
  }
  return changed;
}

}  // namespace zelto_desktop_lib::cache
