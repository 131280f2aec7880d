// The scan cache: what it keeps of finished scans (views and node lists), and whether a
// usable map of a folder exists without scanning it. One per process, owned by the
// application state behind its own mutex; nothing here locks or starts threads.
#pragma once

#include "zelto_desktop_lib/cache/files.hpp"
#include "zelto_desktop_lib/cache/found.hpp"
#include "zelto_desktop_lib/cache/orders.hpp"
#include "zelto_desktop_lib/cache/records.hpp"
#include "zelto_desktop_lib/rules/records.hpp"
#include "zelto_desktop_lib/view/records.hpp"
#include "zelto_desktop_lib/watch/channel.hpp"
#include "zelto_desktop_lib/watch/mark.hpp"

#include <zelto_scan/tree.hpp>
#include <zelto_scan/volumes.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace zelto_desktop_lib::cache {

inline constexpr std::size_t kRecentViews = 24;
inline constexpr std::size_t kMaxEntries = 400;
inline constexpr std::size_t kTreesPerGroup = 3;
inline constexpr std::size_t kMaxTrees = 16;
inline constexpr std::size_t kMaxLoadedNodes = 400'000;

// A stored tree: its index record and, when loaded, its node list.
struct StoredTree {
  NodeSet set;
  std::optional<std::vector<zelto_scan::DirNode>> nodes;
};

// Expired when not on a network volume and at least `max_age` seconds old; a time in the
// future counts as age 0.
bool expired(bool net, std::uint64_t scanned_at, std::uint64_t max_age, std::uint64_t now);

// The eviction group of a root: the mount point of the volume holding it, or "/" for the
// start-up disk ("/" and the file system of the home folder, which count as one).
std::string volume_group(std::string_view root,
                         const std::vector<zelto_scan::volumes::Volume>& volumes);

// Among the candidates (indexes into `trees`), those whose root lies inside another
// candidate's different root.
std::vector<std::size_t> nested_in_group(
    const std::vector<std::pair<std::string, std::uint64_t>>& trees,
    const std::vector<std::size_t>& candidates);

// The candidate to evict: the oldest nested one, else the oldest; ties to the first listed.
std::size_t oldest_entry(const std::vector<std::pair<std::string, std::uint64_t>>& trees,
                         const std::vector<std::size_t>& candidates);

// Letters and digits only, in full Unicode lower case.
std::string search_key(std::string_view name);

// True when the root has no parent folder: the top of the file system.
bool is_top(std::string_view key);

class ScanCache {
 public:
  ScanCache() = default;
  explicit ScanCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

  void set_dir(std::filesystem::path dir) { dir_ = std::move(dir); }
  // The rules views derived from stored trees are classified with.
  void set_rules(rules::Rules rules) { rules_ = std::move(rules); }
  // New rules: every stored view was classified with the old ones, so all entries, recent
  // views and view files go; the trees stay to derive views from again.
  void replace_rules(rules::Rules rules);
  const std::filesystem::path& dir() const { return dir_; }
  // Where the volumes for the eviction groups come from (the mount table unless a test
  // gives its own); read once per stored scan.
  void set_volumes(std::function<std::vector<zelto_scan::volumes::Volume>()> source) {
    volumes_ = std::move(source);
  }

  // Reads "index.json" once per process; a failed load is not retried.
  void load();
  std::expected<void, std::error_code> save_index() const;

  // Stores a finished scan: its view, and its node list as a tree file; answers the index
  // write. The tree just stored is never the one evicted to make room.
  std::expected<void, std::error_code> put(std::vector<zelto_scan::DirNode> nodes,
                                           std::uint16_t node_depth, const view::ScanView& view);
  // A view of `root`: remembered, from its view file, or derived from a covering tree.
  std::optional<view::ScanView> get(std::string_view root, std::uint64_t max_age,
                                    std::uint64_t now);
  void put_view(const view::ScanView& view);
  void remember_view(view::ScanView view);
  void unload_extra(std::string_view keep);

  // Drops every expired entry and tree; answers whether anything went.
  bool prune(std::uint64_t max_age, std::uint64_t now);
  // The view of the newest fresh whole-drive scan, else of the newest fresh one.
  std::optional<view::ScanView> latest(std::uint64_t max_age, std::uint64_t now);
  // After the program changed these paths (cache keys) itself: views and trees at or under
  // one of them go; trees holding one record it as dirty, so that nothing at or under it is
  // derived from them; views holding one are marked stale. The index is written.
  void mark_changed(const std::vector<std::string>& keys);
  // After the program changed these paths itself: views and trees at or under one of them
  // go; clean trees holding one are walked again where it changed and written back
  // (`patched_at` = now); a tree that cannot be refreshed records the keys as dirty;
  // views that a refreshed tree answers again go, the other views holding one turn stale.
  // `before_first` runs once, before the first tree is walked; `excludes` gives the
  // exclusions under a root. The index is written.
  void refresh_paths(const std::vector<std::string>& paths, std::uint64_t now,
                     const std::function<std::vector<std::string>(const std::string&)>& excludes,
                     const std::function<void()>& before_first);
  // Changes the disk watch noticed: views they concern turn stale, trees they concern record
  // them. Answers whether anything changed (the index is then to be written).
  bool note_marks(const std::vector<watch::Mark>& marks);
  // Empties the memory and counts the index as read; the files are clear_files'.
  void clear_memory();

  // Folder and file hits of a folded, non-empty query in every saved tree, newest tree
  // first, each path once, ordered and cut to `limit` hits of each sort. On the way,
  // expired local trees go, and so do trees whose file is missing or does not decode; a
  // file that cannot be read just now is skipped and kept.
  FindResult find(std::string_view folded_query, std::uint64_t now, std::uint64_t max_age,
                  std::size_t limit);

  // Saved trees a status listing shows: fresh or on a network volume, newest first.
  std::vector<SavedTree> saved_trees(std::uint64_t max_age, std::uint64_t now) const;
  // The roots of the stored scans, for the disk watch.
  std::vector<watch::RootTime> roots() const;

  std::uint64_t entry_count() const { return entries_.size(); }
  const std::vector<Entry>& entries() const { return entries_; }
  const std::vector<StoredTree>& trees() const { return trees_; }
  const std::vector<view::ScanView>& recent() const { return recent_; }
  bool loaded() const { return loaded_; }

 private:
  std::optional<Folder> folder(bool create) const;
  void drop_entries_where(const std::function<bool(const Entry&)>& pick);
  void drop_trees_where(const std::function<bool(const StoredTree&)>& pick);
  void forget_recent(std::string_view key);
  void remove_view_file(const std::string& file) const;
  void remove_tree_file(const std::string& file) const;
  bool expire(std::uint64_t max_age, std::uint64_t now);
  std::optional<view::ScanView> derive(std::string_view root, std::string_view key);

  std::filesystem::path dir_;
  std::function<std::vector<zelto_scan::volumes::Volume>()> volumes_ = [] {
    return zelto_scan::volumes::mounted();
  };
  rules::Rules rules_;
  std::vector<Entry> entries_;
  std::vector<view::ScanView> recent_;
  std::vector<StoredTree> trees_;
  bool loaded_ = false;
};

}  // namespace zelto_desktop_lib::cache
