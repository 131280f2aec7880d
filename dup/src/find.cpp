/*
 * Finds duplicate files and folders below a root and turns the result into JSON. The walk fills a
 * tree from a stack of pending folders; the tree is then rolled up, searched for regenerable
 * folders and compared for equal copies, in that order, since each step reads what the one before
 * it worked out. The groups found are stripped of paths that are not UTF-8, ranked and cut to a
 * cap. Folders below the root that could not be read in full stay in the tree but are marked
 * blocked.
 */
#include "zelto_dup/find.hpp"

#include "zelto_dup/tree.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_scan/path.hpp>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

namespace zelto_dup {
namespace {

using zelto_base::path_text::is_utf8;

// The entries directly inside `folder` that a holding folder names, or all of them when
// the folder itself lies in one (only the root can).
struct Skips {
  bool all = false;
  std::vector<std::string_view> names;
  bool has(std::string_view name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};

// With an exclude of /a/b/c, the folder /a/b gets the name c to skip, and a folder below /a/b/c is
// skipped whole. The names are views into `excludes`, which must outlive the result.
Skips skips_for(std::string_view folder, const std::vector<std::string>& excludes) {
  Skips s;
  for (const auto& ex : excludes) {
    if (zelto_scan::path_under(folder, ex)) {
      s.all = true;
      return s;
    }
    auto parent = zelto_scan::parent_path(ex);
    if (parent && *parent == folder)
      s.names.push_back(std::string_view(ex).substr(ex.rfind('/') + 1));
  }
  return s;
}

using zelto_scan::FolderId;
using zelto_scan::FolderIdHash;

FolderId id_of(const zelto_platform::EntryStatus& st) {
  return {makedev(st.dev_major, st.dev_minor), st.ino};
}

// The walk: each folder read on its own from a stack, its entries put into the tree.
class Walk {
 public:
  Walk(tree::Tree& tree, const tree::Context& context, const zelto_scan::Fence& fence,
       const std::string& root)
      : tree_(tree), context_(context), fence_(fence) {
    for (const auto& h : context.holding()) excludes_.push_back(zelto_scan::normal_path(h));
    stack_.push_back({zelto_scan::normal_path(root), 0});
  }

  // The callback is asked before the first folder and then whenever the count of files and folders
  // has moved into another block of kWalkBlock, at most once per folder read. A true answer
  // cancels the walk.
  std::expected<void, Error> run(SearchProgress& progress) {
    if (progress.walked(tree_.files(), tree_.bytes())) return std::unexpected(Error::cancelled());
    std::uint64_t block = 0;
    while (!stack_.empty()) {
      const tree::Pending item = std::move(stack_.back());
      stack_.pop_back();
      if (auto r = read_folder(item); !r) return r;
      const std::uint64_t now = (tree_.files() + tree_.dir_count()) / kWalkBlock;
      if (now != block) {
        block = now;
        if (progress.walked(tree_.files(), tree_.bytes())) {
          return std::unexpected(Error::cancelled());
        }
      }
    }
    return {};
  }

 private:
  std::expected<void, Error> read_folder(const tree::Pending& item) {
    const bool root = item.index == 0;
    zelto_scan::read_listing(reader_, item.path, root, listing_);
    tree::Dir& self = tree_.dirs()[item.index];
    // A folder that cannot be listed ends the search when it is the root; below the root it is
    // kept as blocked and the walk goes on. A later error still lets the entries that were read
    // count, but blocks the folder as well.
    if (listing_.open_error || listing_.first_error) {
      const int err = listing_.open_error ? listing_.open_error : listing_.first_error;
      if (root) return std::unexpected(Error::system(err));
      self.blocked = true;
      return {};
    }
    if (root && listing_.self) {
      if (fence_.blocks(listing_.self->dev_major, listing_.self->dev_minor)) {
        return std::unexpected(Error::virtual_root());
      }
      // The root's own id goes in first, so a folder further down that is the root again is not
      // read a second time.
      seen_.insert(id_of(*listing_.self));
    }
    bool errors = listing_.later_error;
    const Skips skips = skips_for(item.path, excludes_);
    // A root inside a holding folder gives an empty tree, not an error.
    if (skips.all) return {};
    // Entries in name order, and sub-folders read in that order too, so that one tree always
    // gives the same folder order (and with it the same lead copy of a pair) whatever order
    // the file system lists them in.
    std::sort(listing_.records.begin(), listing_.records.end(),
              [&](const auto& a, const auto& b) { return listing_.name(a) < listing_.name(b); });
    const std::size_t pushed_from = stack_.size();
    for (const auto& rec : listing_.records) {
      const std::string_view name = listing_.name(rec);
      if (!skips.names.empty() && skips.has(name)) continue;
      if (rec.error) {
        errors = true;
        continue;
      }
      const auto& st = rec.status;
      const zelto_scan::FileStatus status{st.mode, st.size, st.mtime_sec, st.mtime_nsec,
                                          st.has_mtime};
      const zelto_scan::Entry entry = zelto_scan::entry_from(item.path, name, st.mode, &status, 1);
      // The stack grows only when `add` took the entry as a folder; files, links and refused
      // folders leave it as it was.
      const std::size_t before = stack_.size();
      tree_.add(item.index, entry, context_, stack_);
      if (stack_.size() == before) continue;
      // A folder on a virtual file system or met before is never read; what it holds is
      // unknown, so it and the folders above it are kept out of the folder groups.
      if (fence_.blocks(st.dev_major, st.dev_minor) || !seen_.insert(id_of(st)).second) {
        tree_.dirs()[stack_.back().index].blocked = true;
        stack_.pop_back();
      }
    }
    // The stack is read from its end: folders pushed as a, b, c are turned to c, b, a so that a is
    // read next.
    std::reverse(stack_.begin() + static_cast<std::ptrdiff_t>(pushed_from), stack_.end());
    // `self` may have moved while folders were added.
    if (errors) tree_.dirs()[item.index].blocked = true;
    return {};
  }

  tree::Tree& tree_;
  const tree::Context& context_;
  const zelto_scan::Fence& fence_;
  std::vector<std::string> excludes_;
  std::vector<tree::Pending> stack_;
  std::unordered_set<FolderId, FolderIdHash> seen_;
  zelto_platform::DirReader reader_;
  zelto_scan::Listing listing_;
};

// Leaves out what could only be named through a lossy text.
void keep_text_paths(Found& found) {
  // A group of three that loses one copy stays as a pair, and its name is taken again from the
  // first copy left; a pair that loses one is dropped.
  std::vector<Group> kept;
  for (auto& g : found.groups) {
    std::vector<Copy> copies;
    for (auto& c : g.copies) {
      if (is_utf8(c.path)) {
        copies.push_back(std::move(c));
      } else {
        found.not_text.push_back(std::move(c.path));
      }
    }
    if (copies.size() < 2) continue;
    if (copies.size() != g.copies.size()) g.name = compare::name_of(copies.front().path);
    g.copies = std::move(copies);
    kept.push_back(std::move(g));
  }
  found.groups = std::move(kept);
  std::erase_if(found.regenerable, [&](Regenerable& r) {
    if (is_utf8(r.path)) return false;
    found.not_text.push_back(std::move(r.path));
    return true;
  });
}

}  // namespace

std::uint64_t threshold_bytes(std::optional<std::uint32_t> min_mb) {
  std::uint64_t mb = min_mb.value_or(64);
  // 0 becomes 1 MiB, and no value gives 64 MiB, or 67108864 bytes. The upper limit gives 2^40
  // bytes, so the multiplication cannot overflow.
  mb = std::clamp<std::uint64_t>(mb, 1, 1048576);
  return mb * 1048576;
}

std::expected<Found, Error> find(const SearchRequest& request, SearchProgress& progress,
                                 const zelto_scan::Fence& fence) {
  const tree::Context context(request.holding, request.threshold);
  tree::Tree tree(request.root, context);
  {
    Walk walk(tree, context, fence, request.root);
    if (auto r = walk.run(progress); !r) return std::unexpected(r.error());
  }
  // Must come before `detect`, which reads the byte and file totals that this sums up from the
  // sub-folders.
  tree.roll_up();
  regen::Detected regen = regen::detect(tree);
  auto groups = compare::run(tree, request.threshold, regen.inside, progress);
  if (!groups) return std::unexpected(groups.error());

  Found found;
  found.groups = std::move(*groups);
  found.regenerable = std::move(regen.list);
  found.files_seen = tree.files();
  found.dirs_seen = tree.dir_count();
  keep_text_paths(found);
  // Ranked after copies were dropped, because the rank depends on the number of copies, and before
  // the cut, so that the cap removes the groups that waste least.
  if (found.groups.size() >= 2) sort_groups(found.groups);
  if (found.groups.size() > kGroupCap) {
    found.groups.resize(kGroupCap);
    found.truncated = true;
  }
  return found;
}

// The paths in `not_text` are not written, so a reader of the JSON sees neither them nor their
// number.
zelto_base::record::Json to_json(const Found& found) {
  using zelto_base::path_text::lossy;
  using zelto_base::record::Json;
  Json groups = Json::array();
  for (const auto& g : found.groups) {
    Json copies = Json::array();
    for (const auto& c : g.copies) {
      Json copy;
      copy["path"] = lossy(c.path);
      copy["newest"] = zelto_base::record::opt_json(c.newest);
      copies.push_back(std::move(copy));
    }
    Json group;
    group["kind"] = g.kind == GroupKind::folder ? "folder" : "file";
    group["name"] = g.name;
    group["bytes"] = g.bytes;
    group["files"] = g.files;
    group["copies"] = std::move(copies);
    groups.push_back(std::move(group));
  }
  Json regenerable = Json::array();
  for (const auto& r : found.regenerable) {
    Json one;
    one["path"] = lossy(r.path);
    one["kind"] = std::string(r.kind);
    one["bytes"] = r.bytes;
    one["files"] = r.files;
    regenerable.push_back(std::move(one));
  }
  Json j;
  j["groups"] = std::move(groups);
  j["regenerable"] = std::move(regenerable);
  j["files_seen"] = found.files_seen;
  j["dirs_seen"] = found.dirs_seen;
  j["truncated"] = found.truncated;
  return j;
}

}  // namespace zelto_dup
