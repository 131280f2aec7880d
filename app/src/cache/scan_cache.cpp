/*
 * Keeps finished scans in two forms: small ready-made views, and full folder trees from which
 * views of subfolders can be built. put stores both after a scan; get answers from recent_, then
 * from the view file, then through derive, which cuts the folder out of a tree and stores the
 * result as a new view. The index on disk lists entries_ and trees_, while tree nodes are read
 * only when needed and unloaded when too many are held. load must run before the lists are used,
 * and methods that call the drop helpers must save the index afterwards.
 */
#include "zelto_desktop_lib/cache/scan_cache.hpp"

#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/cache/orders.hpp"
#include "zelto_desktop_lib/cache/partial.hpp"
#include "zelto_desktop_lib/view/build.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/record.hpp>
#include <zelto_scan/deflate.hpp>
#include <zelto_scan/store.hpp>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace zelto_desktop_lib::cache {

namespace {

using zelto_scan::DirNode;

std::string view_text(const view::ScanView& v) {
  zelto_base::record::Json j;
  view::to_json(j, v);
  return zelto_base::record::compact(j);
}

}  // namespace

// Network scans do not expire by age. A scan time in the future, as after the clock was set back,
// counts as age 0. The limit itself is already too old: scanned at 100 with max_age 60, a scan is
// valid at 159 and expired at 160. With max_age 0 every local scan is expired.
bool expired(bool net, std::uint64_t scanned_at, std::uint64_t max_age, std::uint64_t now) {
  if (net) return false;
  const std::uint64_t age = now > scanned_at ? now - scanned_at : 0;
  return age >= max_age;
}

// Scans on all fixed volumes share the group "/", as do roots that no volume covers. Any other
// volume forms its own group under its mount point, so its trees do not compete with those of the
// fixed disks for the places in put.
std::string volume_group(std::string_view root,
                         const std::vector<zelto_scan::volumes::Volume>& volumes) {
  const auto v = zelto_scan::volumes::covering(volumes, root);
  if (!v || v->kind == zelto_scan::volumes::VolumeKind::fixed) return "/";
  return v->mount;
}

// Returns the candidates whose root lies within the root of another candidate. Two trees with the
// same root do not count as nested in each other.
std::vector<std::size_t> nested_in_group(
    const std::vector<std::pair<std::string, std::uint64_t>>& trees,
    const std::vector<std::size_t>& candidates) {
  std::vector<std::size_t> out;
  for (std::size_t i : candidates) {
    for (std::size_t j : candidates) {
      if (j != i && trees[j].first != trees[i].first && under(trees[i].first, trees[j].first)) {
        out.push_back(i);
        break;
      }
    }
  }
  return out;
}

// Prefers a tree nested in another candidate, since the outer one may still answer for it. With
// /home at time 10, /home/a at 90 and /srv at 5, the pool is only /home/a, so it is chosen
// although it is the newest. On equal times the first in the pool wins. candidates must not be
// empty, because front() is taken.
std::size_t oldest_entry(const std::vector<std::pair<std::string, std::uint64_t>>& trees,
                         const std::vector<std::size_t>& candidates) {
  std::vector<std::size_t> pool = nested_in_group(trees, candidates);
  if (pool.empty()) pool = candidates;
  std::size_t best = pool.front();
  for (std::size_t i : pool) {
    if (trees[i].second < trees[best].second) best = i;
  }
  return best;
}

// Reduces a name to lower-case letters and digits, so that case, spaces and punctuation do not
// matter: "My-File 2.txt" becomes "myfile2txt". A name with nothing but punctuation gives an empty
// key.
std::string search_key(std::string_view name) {
  // Most names are ASCII, where the letters and digits are [A-Za-z0-9]; searches fold
  // every name of a disk, so they skip ICU.
  if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) {
    std::string out;
    for (const char c : name) {
      if (c >= 'A' && c <= 'Z') {
        out += static_cast<char>(c - 'A' + 'a');
      } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        out += c;
      }
    }
    return out;
  }
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())));
  icu::UnicodeString kept;
  for (std::int32_t i = 0; i < text.length();) {
    // Reads a whole code point and advances by one or two UTF-16 units, so characters outside the
    // basic plane are not split.
    const UChar32 c = text.char32At(i);
    i += U16_LENGTH(c);
    const auto type = u_charType(c);
    const bool numeric =
        type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    if (!u_hasBinaryProperty(c, UCHAR_ALPHABETIC) && !numeric) continue;
    // Each character on its own, so no neighbour changes its mapping.
    icu::UnicodeString one(c);
    // A capital sigma at the end of a word would otherwise become the final form ς; alone it
    // becomes σ wherever it stood.
    kept.append(one.toLower(icu::Locale::getRoot()));
  }
  std::string out;
  kept.toUTF8String(out);
  return out;
}

// True for a key made of slashes only, and also for an empty one.
bool is_top(std::string_view key) {
  return std::all_of(key.begin(), key.end(), [](char c) { return c == '/'; });
}

// ---- files ---------------------------------------------------------------------------

std::optional<Folder> ScanCache::folder(bool create) const {
  return Folder::open(dir_, create);
}

// The name can come from the index file, so it is checked against the cache's own naming before
// anything is deleted.
void ScanCache::remove_view_file(const std::string& file) const {
  if (!is_view_file_name(file)) return;
  if (auto f = folder(false)) f->remove(file);
}

void ScanCache::remove_tree_file(const std::string& file) const {
  if (!is_tree_file_name(file)) return;
  auto f = folder(false);
  if (!f) return;
  if (auto trees = f->sub(kTreesFolder, false)) trees->remove(file);
}

// Runs once per object, and the flag is set before any work, so a failed load is not tried again
// and leaves an empty cache. The order is: remove leftover temporary files, read and check the
// index, then remove tree files it does not name.
void ScanCache::load() {
  if (loaded_) return;
  loaded_ = true;
  auto f = folder(false);
  // Temporary files of writers killed before their rename. This process has written
  // nothing here yet: its first use of the cache is this load.
  if (f) {
    for (const auto& name : f->names()) {
      if (name == kPartialTemp || zelto_base::atomic_file::is_abandoned_temp(name)) f->remove(name);
    }
  }
  // A cache folder that cannot be opened is reported as a missing file. The next block therefore
  // returns in that case, and f is set wherever it is used further down.
  auto text = f ? f->read(kIndexFile, kMaxIndexBytes)
                : std::expected<std::string, std::error_code>(
                      std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory)));
  if (!text && text.error() == std::errc::no_such_file_or_directory) {
    // No index: views and trees without one are strays. A saved partial scan stands on
    // its own header, so it stays to be resumed.
    clear_files(dir_, false);
    return;
  }
  auto index = text
                   ? zelto_base::record::decode<IndexFile>(*text)
                   : std::expected<IndexFile, std::string>(std::unexpected(text.error().message()));
  // Reached for an index that could not be read for another reason than being absent, did not
  // decode, or carries another format or app.
  if (!index || index->format != kIndexFormat || index->app != kIndexApp) {
    // Kept aside like every store that cannot be read; the cache starts empty.
    (void)f->rename(kIndexFile, "index.json.bad");
    clear_files(dir_, true);
    return;
  }
  // Names the cache did not make are never opened or deleted: such records are dropped.
  std::erase_if(index->entries, [](const Entry& e) { return !is_view_file_name(e.file); });
  std::erase_if(index->trees, [](const NodeSet& s) { return !is_tree_file_name(s.file); });

  trees_.clear();
  // Only the record is taken over; the nodes stay unset until derive or refresh_paths reads them.
  for (auto& s : index->trees) trees_.push_back(StoredTree{std::move(s), std::nullopt});
  if (auto trees = f->sub(kTreesFolder, false)) {
    for (const auto& name : trees->names()) {
      // The index holds names as text, so the name on disk is converted for the comparison, but
      // the removal uses the name as it was listed.
      const std::string text_name = zelto_base::path_text::lossy(name);
      const bool named = std::any_of(trees_.begin(), trees_.end(),
                                     [&](const StoredTree& t) { return t.set.file == text_name; });
      if (!named) trees->remove(name);
    }
  }
  // Views in another layout are discarded while the trees stay, so get can derive the views again
  // without a new scan. The index is saved at once so that it no longer names the deleted files.
  if (index->views == kViewsLayout) {
    entries_ = std::move(index->entries);
  } else {
    entries_.clear();
    remove_views(dir_);
    (void)save_index();
  }
}

// Writes the whole index anew on each call. Only t.set of a tree goes in, as the nodes have their
// own file; format, app and views keep the values that IndexFile starts with.
std::expected<void, std::error_code> ScanCache::save_index() const {
  auto f = folder(true);
  if (!f) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  IndexFile index;
  index.entries = entries_;
  for (const auto& t : trees_) index.trees.push_back(t.set);
  zelto_base::record::Json j;
  to_json(j, index);
  return f->write_atomic(kIndexFile, zelto_base::record::compact(j));
}

// ---- memory ----------------------------------------------------------------------------

void ScanCache::forget_recent(std::string_view k) {
  std::erase_if(recent_, [&](const view::ScanView& v) { return key(v.root) == k; });
}

// pick runs twice per entry, once to delete the files and once to erase, so it must give the same
// answer both times and must not refer to data inside entries_. The index is not saved here.
void ScanCache::drop_entries_where(const std::function<bool(const Entry&)>& pick) {
  for (const auto& e : entries_) {
    if (!pick(e)) continue;
    remove_view_file(e.file);
    forget_recent(e.root);
  }
  std::erase_if(entries_, pick);
}

// Works like drop_entries_where: pick is called in both passes, and saving the index is left to
// the caller. Pointers and iterators into trees_ are invalid afterwards.
void ScanCache::drop_trees_where(const std::function<bool(const StoredTree&)>& pick) {
  for (const auto& t : trees_) {
    if (pick(t)) remove_tree_file(t.set.file);
  }
  std::erase_if(trees_, pick);
}

// The newest view sits at the front and each root appears once, so cutting the list to
// kRecentViews drops the ones used longest ago.
void ScanCache::remember_view(view::ScanView v) {
  forget_recent(key(v.root));
  recent_.insert(recent_.begin(), std::move(v));
  if (recent_.size() > kRecentViews) recent_.resize(kRecentViews);
}

// Unloads nodes from the back of the list, where the older trees are, until the sum fits; their
// files and records stay. With a limit of 100 and trees of 60, 30 and 40 nodes, the sum of 130
// falls to 90 once the last is unloaded. The tree named by keep is spared, so the sum can stay
// above the limit.
void ScanCache::unload_extra(std::string_view keep) {
  std::size_t sum = 0;
  for (const auto& t : trees_) {
    if (t.nodes) sum += t.nodes->size();
  }
  for (std::size_t i = trees_.size(); i-- > 0 && sum > kMaxLoadedNodes;) {
    auto& t = trees_[i];
    if (t.set.file == keep || !t.nodes) continue;
    sum -= t.nodes->size();
    t.nodes.reset();
  }
}

// Views are built with the rules and so become outdated, while trees are kept and derive builds
// from them with the new rules. load comes first because a later one would bring the old entries
// back.
void ScanCache::replace_rules(rules::Rules rules) {
  load();
  rules_ = std::move(rules);
  entries_.clear();
  recent_.clear();
  remove_views(dir_);
  (void)save_index();
}

void ScanCache::clear_memory() {
  loaded_ = true;  // the emptied files are not read again
  entries_.clear();
  recent_.clear();
  trees_.clear();
}

// ---- storing -----------------------------------------------------------------------------

void ScanCache::put_view(const view::ScanView& v) {
  const std::string k = key(v.root);
  const std::string file = view_file_name(k);
  // Entries with the same file name go too, since that file is about to be overwritten and would
  // no longer match them. The file itself is not deleted for the same reason.
  std::erase_if(entries_, [&](const Entry& e) { return e.root == k || e.file == file; });
  entries_.push_back(Entry{k, file, v.scanned_at, v.stale, v.network});
  // New entries are added at the back, so the front one was stored first and leaves first.
  while (entries_.size() > kMaxEntries) {
    // Copied because erasing moves the entries while the lambda still compares against this
    // string.
    const std::string first = entries_.front().root;
    drop_entries_where([&](const Entry& e) { return e.root == first; });
  }
  // A failed write is tolerated: once the view has to be read from disk and cannot be, get drops
  // the entry and tries derive.
  if (auto f = folder(true)) (void)f->write_atomic(file, view_text(v));
  (void)save_index();
  remember_view(v);
}

// Stores a finished scan. Older views and trees inside its root are dropped, since the new tree
// covers them. A failure to write the view or tree file is not reported; the result speaks only
// for the index.
std::expected<void, std::error_code> ScanCache::put(std::vector<DirNode> nodes,
                                                    std::uint16_t node_depth,
                                                    const view::ScanView& v) {
  load();
  const std::string k = key(v.root);
  drop_entries_where([&](const Entry& e) { return under(e.root, k); });
  drop_trees_where([&](const StoredTree& t) { return under(t.set.root, k); });
  put_view(v);

  const std::string file = tree_file_name(k, v.scanned_at);
  if (auto f = folder(true)) {
    if (auto trees = f->sub(kTreesFolder, true)) {
      // The nodes must be encoded before they are moved into trees_ below. If this write fails,
      // the tree still answers from memory, and derive drops it as broken when its nodes can no
      // longer be read.
      if (auto packed = zelto_scan::store::deflate(zelto_scan::store::encode_nodes(nodes))) {
        (void)write_temp(*trees, file, *packed);
      }
    }
  }
  NodeSet set;
  set.root = k;
  set.file = file;
  set.node_depth = node_depth;
  set.scanned_at = v.scanned_at;
  set.fast = v.fast;
  set.net = v.network;
  trees_.insert(trees_.begin(), StoredTree{std::move(set), std::move(nodes)});

  const auto volumes = volumes_();
  // Removes one tree per pass until no group holds more than kTreesPerGroup and the total is
  // within kMaxTrees. Groups are rebuilt each time because an erase shifts the indexes they hold.
  // The total is looked at only when no group is over its limit.
  for (;;) {
    std::vector<std::string> groups;
    std::vector<std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < trees_.size(); ++i) {
      const std::string g = volume_group(trees_[i].set.root, volumes);
      const auto at = std::find(groups.begin(), groups.end(), g);
      if (at == groups.end()) {
        groups.push_back(g);
        members.push_back({i});
      } else {
        members[static_cast<std::size_t>(at - groups.begin())].push_back(i);
      }
    }
    std::vector<std::size_t> candidates;
    for (const auto& m : members) {
      if (m.size() > kTreesPerGroup) {
        candidates = m;
        break;
      }
    }
    if (candidates.empty() && trees_.size() > kMaxTrees) {
      for (std::size_t i = 0; i < trees_.size(); ++i) candidates.push_back(i);
    }
    // The new tree (at the front) stays: it is what the user just asked for, and on a tie
    // of times (several scans in one second) it would otherwise be the one listed first.
    std::erase(candidates, std::size_t{0});
    if (candidates.empty()) break;
    std::vector<std::pair<std::string, std::uint64_t>> pairs;
    // Has one pair per tree in the same order, so the index from oldest_entry is valid for trees_
    // as well.
    for (const auto& t : trees_) pairs.emplace_back(t.set.root, t.set.scanned_at);
    const std::size_t victim = oldest_entry(pairs, candidates);
    remove_tree_file(trees_[victim].set.file);
    trees_.erase(trees_.begin() + static_cast<std::ptrdiff_t>(victim));
  }
  unload_extra(file);
  return save_index();
}

// ---- answering ----------------------------------------------------------------------------

bool ScanCache::expire(std::uint64_t max_age, std::uint64_t now) {
  // Comparing sizes is enough to detect a change, because the two drop calls only remove.
  const std::size_t entries = entries_.size();
  const std::size_t trees = trees_.size();
  drop_entries_where([&](const Entry& e) { return expired(e.net, e.scanned_at, max_age, now); });
  drop_trees_where(
      [&](const StoredTree& t) { return expired(t.set.net, t.set.scanned_at, max_age, now); });
  return entries != entries_.size() || trees != trees_.size();
}

bool ScanCache::prune(std::uint64_t max_age, std::uint64_t now) {
  load();
  const bool changed = expire(max_age, now);
  if (changed) (void)save_index();
  return changed;
}

// Expired records go first, so an old scan cannot answer from any of the three sources. An empty
// result means that no stored scan covers the folder well enough.
std::optional<view::ScanView> ScanCache::get(std::string_view root, std::uint64_t max_age,
                                             std::uint64_t now) {
  load();
  const std::string k = key(root);
  if (expire(max_age, now)) (void)save_index();

  const auto entry =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.root == k; });
  if (entry != entries_.end()) {
    std::optional<view::ScanView> found;
    const auto mem = std::find_if(recent_.begin(), recent_.end(),
                                  [&](const view::ScanView& v) { return key(v.root) == k; });
    if (mem != recent_.end()) {
      found = *mem;
    } else if (auto f = folder(false)) {
      if (auto text = f->read(entry->file, kMaxViewBytes)) {
        if (auto parsed = zelto_base::record::decode<view::ScanView>(*text))
          found = std::move(*parsed);
      }
    }
    if (found) {
      // The entry is the authority on staleness: note_marks updates only the entry, so the flag
      // saved in the view file may be older.
      found->cached = true;
      found->stale = entry->stale;
      remember_view(*found);
      return found;
    }
    // The view file was missing or did not decode. The entry is dropped and a tree gets the chance
    // to answer.
    drop_entries_where([&](const Entry& e) { return e.root == k; });
    (void)save_index();
  }
  return derive(root, k);
}

// Builds a view for k from a stored tree that contains it. Sources are tried in sorted order, and
// the first whose nodes include the folder wins; if that one turns out too shallow, no other is
// tried.
std::optional<view::ScanView> ScanCache::derive(std::string_view root, std::string_view k) {
  std::vector<DeriveSource> sources;
  for (const auto& t : trees_) {
    if (!under(k, t.set.root)) continue;
    // Asks whether k lies within a dirty folder. With /a/b dirty, the tree cannot answer for
    // /a/b/c, but it can for /a, whose view is then marked stale further down.
    const bool dirty = std::any_of(t.set.dirty.begin(), t.set.dirty.end(),
                                   [&](const std::string& d) { return under(k, d); });
    if (!dirty) sources.push_back(DeriveSource{t.set.scanned_at, t.set.file});
  }
  sort_derive_sources(sources);

  std::vector<std::string> broken;
  StoredTree* winner = nullptr;
  std::size_t found_at = 0;
  for (const auto& src : sources) {
    auto t = std::find_if(trees_.begin(), trees_.end(),
                          [&](const StoredTree& s) { return s.set.file == src.file; });
    if (t == trees_.end()) continue;
    if (!t->nodes) {
      t->nodes = read_nodes(dir_, t->set.file);
      if (!t->nodes) {
        broken.push_back(t->set.file);
        continue;
      }
    }
    const auto& nodes = *t->nodes;
    const auto hit = std::find_if(nodes.begin(), nodes.end(),
                                  [&](const DirNode& n) { return key(n.path) == k; });
    if (hit != nodes.end()) {
      winner = &*t;
      found_at = static_cast<std::size_t>(hit - nodes.begin());
      break;
    }
  }
  // Copied before the broken trees go, since removing them moves the list.
  std::optional<NodeSet> head;
  std::vector<DirNode> sub;
  if (winner != nullptr) {
    head = winner->set;
    const auto& nodes = *winner->nodes;
    const std::uint16_t base = nodes[found_at].depth;
    // Maps an old node index to its index in sub. A node is copied only if its parent was, which
    // relies on parents standing before their children. Take the list /, /a, /b, /a/x with /a
    // found: /a becomes 0, /b is skipped because / was not copied, and /a/x becomes 1 with parent
    // 0.
    std::vector<std::optional<std::size_t>> moved(nodes.size());
    for (std::size_t i = found_at; i < nodes.size(); ++i) {
      std::optional<std::size_t> parent;
      if (i != found_at) {
        if (!nodes[i].parent || *nodes[i].parent >= nodes.size() || !moved[*nodes[i].parent])
          continue;
        parent = moved[*nodes[i].parent];
      }
      DirNode n = nodes[i];
      n.parent = parent;
      n.depth = static_cast<std::uint16_t>(n.depth - base);
      moved[i] = sub.size();
      sub.push_back(std::move(n));
    }
    // Deep enough to have lost folders at the stored depth: a new scan must answer.
    bool cut_off = false;
    for (const auto& n : sub) {
      // Adding base gives back the depth in the stored tree. A node at node_depth or beyond that
      // still lists folders has subfolders for which no nodes were kept.
      if (n.depth + base < head->node_depth) continue;
      for (const auto c : n.children) {
        if (c.is_dir) cut_off = true;
      }
    }
    // A cut is accepted while at least two levels remain. With node_depth 4, a folder at depth 2
    // still answers (4 - 2 = 2), but one at depth 3 does not (4 - 3 = 1) if folders were cut off.
    // Clearing head makes the function return nothing.
    if (cut_off && static_cast<int>(head->node_depth) - static_cast<int>(base) <= 1) {
      head.reset();
    }
  }
  if (!broken.empty()) {
    drop_trees_where([&](const StoredTree& t) {
      return std::find(broken.begin(), broken.end(), t.set.file) != broken.end();
    });
    (void)save_index();
  }
  if (!head) return std::nullopt;
  unload_extra(head->file);

  view::WalkTotals counts;
  // The folder itself is not counted. sub holds at least that node whenever head is set, so the
  // subtraction cannot wrap.
  counts.dirs = sub.size() - 1;
  for (const auto& n : sub) counts.files += n.files;
  auto built = view::build(root, sub, counts, rules_);
  if (!built) return std::nullopt;
  view::ScanView v = std::move(*built);
  // The view takes over the tree's scan time rather than the current one, so it expires together
  // with the tree.
  v.scanned_at = head->scanned_at;
  v.fast = head->fast;
  v.network = head->net;
  v.cached = true;
  v.updated_at = head->patched_at;
  v.stale = std::any_of(head->dirty.begin(), head->dirty.end(),
                        [&](const std::string& d) { return under(d, k); }) ||
            std::any_of(head->changed.begin(), head->changed.end(), [&](const watch::Mark& m) {
              return under(m.key, k) || (m.tree && under(k, m.key));
            });
  // Stored like a scanned view, so the next get for this folder finds an entry and need not derive
  // it.
  put_view(v);
  return v;
}

// Prefers a view of a top root; without one, the first entry in the order of sort_entries_by_time
// is taken. Sorting is done on a copy, because put_view relies on the order of entries_ to evict.
std::optional<view::ScanView> ScanCache::latest(std::uint64_t max_age, std::uint64_t now) {
  load();
  std::vector<Entry> fresh;
  for (const auto& e : entries_) {
    if (e.net || !expired(false, e.scanned_at, max_age, now)) fresh.push_back(e);
  }
  if (fresh.empty()) return std::nullopt;
  sort_entries_by_time(fresh);
  auto pick =
      std::find_if(fresh.begin(), fresh.end(), [](const Entry& e) { return is_top(e.root); });
  if (pick == fresh.end()) pick = fresh.begin();
  const std::string root = pick->root;
  return get(root, max_age, now);
}

// Records changes without rescanning. Whatever lies inside a changed folder is dropped; trees that
// contain one get it in their dirty list, and views that contain one become stale but can still be
// shown.
void ScanCache::mark_changed(const std::vector<std::string>& keys) {
  load();
  if (keys.empty()) return;
  auto under_a_change = [&](const std::string& root) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const std::string& k) { return under(root, k); });
  };
  drop_entries_where([&](const Entry& e) { return under_a_change(e.root); });
  drop_trees_where([&](const StoredTree& t) { return under_a_change(t.set.root); });
  for (auto& t : trees_) {
    for (const auto& k : keys) {
      if (under(k, t.set.root)) t.set.dirty.push_back(k);
    }
  }
  for (auto& e : entries_) {
    const bool holds = std::any_of(keys.begin(), keys.end(),
                                   [&](const std::string& k) { return under(k, e.root); });
    if (!holds) continue;
    e.stale = true;
    for (auto& v : recent_) {
      if (key(v.root) == e.root) v.stale = true;
    }
  }
  unload_extra({});
  (void)save_index();
}

// Being const, this does not call load, so it reports only what is already in memory. Expired
// local trees are left out but not removed.
std::vector<SavedTree> ScanCache::saved_trees(std::uint64_t max_age, std::uint64_t now) const {
  std::vector<SavedTree> out;
  for (const auto& t : trees_) {
    if (t.set.net || !expired(false, t.set.scanned_at, max_age, now)) {
      out.push_back(SavedTree{t.set.root, t.set.scanned_at, t.set.net});
    }
  }
  sort_saved_trees(out);
  return out;
}

// Trees come first, the newest at the front. A root with both a tree and a view is listed twice.
std::vector<watch::RootTime> ScanCache::roots() const {
  std::vector<watch::RootTime> out;
  for (const auto& t : trees_)
    out.push_back(watch::RootTime{t.set.root, t.set.scanned_at, std::nullopt});
  // Newest views last in the index: listed first, so the watch keeps them among its few roots.
  for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) {
    out.push_back(watch::RootTime{e->root, e->scanned_at, std::nullopt});
  }
  return out;
}

}  // namespace zelto_desktop_lib::cache
