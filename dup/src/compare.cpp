/*
 * Confirms which folders and big files of a walked tree really are identical, by reading them.
 * Candidates come from the tree alone: folders with equal signature and counts, files of equal
 * size. Most then pass two cuts, first by a digest of samples, then by a digest of all bytes, so
 * that full reads are spent only on likely copies. Folder lists run first, largest first, and
 * every folder of a confirmed group is marked covered. The big-file stage must come after them,
 * because it leaves out files lying in or below a covered folder.
 */
#include "zelto_dup/compare.hpp"

#include "frame.hpp"

#include <zelto_base/blake3_files.hpp>

#include <zelto_base/path_parts.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>
#include <zelto_platform/dirbulk.hpp>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <unordered_map>

namespace zelto_dup::compare {
namespace {

namespace blake3 = zelto_base::blake3;
using zelto_base::path_parts::join;

// What two folders must share to be worth reading. The signature and both counts stand for the
// whole subtree only after roll_up, so the tree must be rolled up before run.
struct Key {
  u128 sig = 0;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    // The signature is already a hash.
    return static_cast<std::size_t>(k.sig) ^ static_cast<std::size_t>(k.sig >> 64) ^
           (k.files * 0x9E3779B97F4A7C15ull) ^ k.bytes;
  }
};
// Takes the leading bytes of the digest, d[0] ending up highest. Two digests that agree there only
// share a bucket, since the map still compares them whole.
struct DigestHash {
  std::size_t operator()(const blake3::Digest& d) const {
    std::size_t v = 0;
    for (std::size_t i = 0; i < sizeof v; ++i) v = (v << 8) | d[i];
    return v;
  }
};

// Members that produced one digest, in the order they were read.
struct SubGroup {
  std::uint64_t bytes = 0;
  std::uint64_t files = 0;
  std::vector<std::uint32_t> members;
};

// Collects members by digest while keeping the subgroups in order of first appearance. The map
// holds only positions in the vector, so results never depend on hash order. The reference from
// join lasts until the next join, which may move the vector's elements; callers use it at once.
class SubGroups {
 public:
  SubGroup& join(const blake3::Digest& d, std::uint64_t bytes, std::uint64_t files) {
    // The size before push_back is the position a new subgroup will get. For a known digest, the
    // bytes and files passed in are ignored and the first member's stay.
    auto [it, fresh] = index_.try_emplace(d, subs_.size());
    if (fresh) subs_.push_back({bytes, files, {}});
    return subs_[it->second];
  }
  const std::vector<SubGroup>& all() const { return subs_; }

 private:
  std::vector<SubGroup> subs_;
  std::unordered_map<blake3::Digest, std::size_t, DigestHash> index_;
};

// The folder's regular files and sub-folders as name pairs; links and special files left
// out. Any failure to list or to learn a type fails the whole folder.
std::expected<void, Error> list_names(zelto_platform::DirReader& reader, const std::string& path,
                                      std::vector<NamePair>& files,
                                      std::vector<NamePair>& folders) {
  // The caller hands in the same two vectors for every folder, so the last folder's names must go
  // first.
  files.clear();
  folders.clear();
  auto fd = zelto_platform::open_dir(path, /*follow_last=*/false);
  if (!fd) return std::unexpected(Error::system(fd.error()));
  for (;;) {
    auto batch = reader.next(fd->get());
    if (!batch) return std::unexpected(Error::system(batch.error()));
    if (batch->empty()) break;
    for (const auto& rec : *batch) {
      if (rec.name == "." || rec.name == "..") continue;
      std::uint32_t type = DTTOIF(rec.type);
      // Some file systems list entries without a type. Left unknown, such an entry would match
      // neither test below and vanish from the digest unnoticed, so its type is asked for
      // separately.
      if (rec.type == DT_UNKNOWN) {
        auto st = zelto_platform::stat_at(fd->get(), rec.name.data());
        if (!st) return std::unexpected(Error::system(st.error()));
        type = st->mode & S_IFMT;
      }
      if (!S_ISREG(type) && !S_ISDIR(type)) continue;
      NamePair pair{zelto_base::text::lower(zelto_base::path_text::lossy(rec.name)),
                    std::string(rec.name)};
      (S_ISREG(type) ? files : folders).push_back(std::move(pair));
    }
  }
  // A listing comes in no fixed order. Sorting makes two folders with the same names feed the hash
  // in the same sequence.
  sort_names(files);
  sort_names(folders);
  return {};
}

// True when a folder above `index`, up to the root, is covered.
bool covered_above(const tree::Tree& tree, const std::vector<bool>& covered, std::uint32_t index) {
  const auto& dirs = tree.dirs();
  // Starts at the parent: the folder `index` itself is not tested, and the root answers false. A
  // caller that cares about the folder itself must check covered[index] too.
  for (std::uint32_t p = index; p != 0;) {
    p = dirs[p].parent;
    if (covered[p]) return true;
  }
  return false;
}

std::vector<std::uint32_t> depths(const tree::Tree& tree) {
  const auto& dirs = tree.dirs();
  std::vector<std::uint32_t> out(dirs.size(), 0);
  // One forward pass is enough because a parent stands before its children in the list; a child
  // placed earlier would read a depth not yet filled in.
  for (std::size_t i = 1; i < dirs.size(); ++i) out[i] = out[dirs[i].parent] + 1;
  return out;
}

// Needs at least one copy, already in final order, because the group takes its name from the
// first.
Group make_group(GroupKind kind, std::uint64_t bytes, std::uint64_t files,
                 std::vector<Copy> copies) {
  Group g;
  g.kind = kind;
  g.bytes = bytes;
  g.files = files;
  g.copies = std::move(copies);
  g.name = name_of(g.copies.front().path);
  return g;
}

// A file read during the comparison: its sampled digest (whole for a small file) and, once
// read in full, its plain digest.
struct SeenFile {
  std::string path;
  digest::FileDigest sampled;
  std::optional<blake3::Digest> full;
  std::optional<std::uint64_t> modified;
};

// One member folder as the first cut read it: its files in walk order.
struct FolderRead {
  std::uint32_t index = 0;
  Content content;
  std::vector<SeenFile> files;
};

// The member's digest by every byte: its sampled content digest (paths, sizes, samples),
// then each file's digest by all its bytes. None when a large file could not be read.
std::optional<blake3::Digest> confirmed_digest(const FolderRead& read) {
  // Starting from the content digest ties each full digest to its path and size, as the files
  // follow in the same walk order.
  blake3::Hasher h;
  h.update(read.content.digest);
  for (const auto& f : read.files) {
    if (f.sampled.read == f.sampled.size) {
      h.update(f.sampled.hash);  // read whole already
    } else if (f.full) {
      h.update(*f.full);
    } else {
      return std::nullopt;
    }
  }
  return h.finalize();
}

// Which files the member is made of: two folders of the same files (hard links at the
// same places) have one identity.
blake3::Digest identity_of(const FolderRead& read) {
  // Each file adds two fixed-width numbers, device and inode, so the sequence needs no separators.
  // Hard links share both numbers, while a true copy has an inode of its own.
  blake3::Hasher h;
  for (const auto& f : read.files) {
    h.update(frame::le64(f.sampled.dev));
    h.update(frame::le64(f.sampled.ino));
  }
  return h.finalize();
}

Copy folder_copy(const tree::Tree& tree, std::uint32_t i) {
  return Copy{tree.path(i), tree.dirs()[i].newest};
}

// Reads files in full, several at once on its threads (made when first needed), at the
// disk priority of the search's thread.
class FullPass {
 public:
  explicit FullPass(Progress& progress) : progress_(progress) {}

  // Fills `full` of every file that still has the size it was sampled at.
  std::expected<void, Error> run(const std::vector<SeenFile*>& files) {
    if (files.empty()) return {};
    if (!hasher_) hasher_.emplace();
    std::atomic<bool> stop = false;
    auto ran = hasher_->digest_all(
        files.size(),
        [&](std::size_t i) -> std::expected<zelto_base::UniqueFd, std::error_code> {
          auto opened = digest::open_local(files[i]->path);
          // The reason for the failure is dropped here: the result callback below ignores a failed
          // file, whose `full` then stays empty and which later drops out of its group.
          if (!opened) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
          return std::move(opened->fd);
        },
        [&](std::size_t i, std::expected<zelto_base::blake3::FileHash, std::error_code> r) {
          if (stop || !r) return;
          if (progress_.sampled(r->bytes)) stop = true;
          // Another length than at sampling means the file changed in between, so its digest no
          // longer belongs to what the first cut compared.
          if (r->bytes == files[i]->sampled.size) files[i]->full = r->digest;
        },
        [&](std::uint64_t) { return !stop && !progress_.stopped(); });
    if (!ran || stop) return std::unexpected(Error::cancelled());
    return {};
  }

 private:
  Progress& progress_;
  std::optional<zelto_base::blake3::FileHasher> hasher_;
};

}  // namespace

std::expected<Content, Error> folder_content(const std::string& path,
                                             const FileDigester& digest_one, bool exact_names) {
  // lstat does not follow a link, so a path that is itself a link to a folder is refused.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::unexpected(Error::system(errno));
  if (!S_ISDIR(st.st_mode)) return std::unexpected(Error::invalid(kNotFolder));
  blake3::Hasher h;
  Content out;
  zelto_platform::DirReader reader;
  std::vector<NamePair> files;
  std::vector<NamePair> folders;
  struct Item {
    std::string abs;
    std::string rel;
  };
  std::vector<Item> stack{{path, ""}};
  while (!stack.empty()) {
    const Item item = std::move(stack.back());
    stack.pop_back();
    if (auto r = list_names(reader, item.abs, files, folders); !r) {
      return std::unexpected(r.error());
    }
    for (const auto& [lower, raw] : files) {
      auto d = digest_one(join(item.abs, raw));
      if (!d) return std::unexpected(d.error());
      const std::string rel = item.rel + (exact_names ? raw : lower);
      frame::field(h, rel);
      h.update(frame::le64(d->size));
      h.update(d->hash);
      ++out.files;
      out.bytes += d->size;
    }
    // The stack gives back the last folder pushed, so pushing in reverse reads them in sorted
    // order: for a and b, b goes in first and a comes out first, with its whole subtree before b.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
      stack.push_back(
          {join(item.abs, it->second), item.rel + (exact_names ? it->second : it->first) + "/"});
    }
  }
  h.update(frame::le64(out.files));
  out.digest = h.finalize();
  return out;
}

// `inside` is indexed like tree.dirs(). A folder or file that cannot be read just drops out;
// cancellation is the only error returned. The groups come back in the order they were confirmed,
// not by wasted space.
std::expected<std::vector<Group>, Error> run(const tree::Tree& tree, std::uint64_t threshold,
                                             const std::vector<bool>& inside, Progress& progress) {
  const auto& dirs = tree.dirs();
  const auto& big = tree.big();
  const std::vector<std::uint32_t> depth = depths(tree);

  std::unordered_map<Key, std::vector<std::uint32_t>, KeyHash> by_key;
  // Index 0 is the root, which contains every other folder and so is no candidate. The tests for
  // no files and no bytes still matter when the threshold is 0.
  for (std::uint32_t i = 1; i < dirs.size(); ++i) {
    const tree::Dir& d = dirs[i];
    if (d.blocked || inside[i] || d.total_files == 0 || d.bytes == 0 || d.bytes < threshold) {
      continue;
    }
    by_key[Key{d.sig, d.total_files, d.bytes}].push_back(i);
  }
  std::vector<std::vector<std::uint32_t>> folder_lists;
  for (auto& [key, list] : by_key) {
    if (list.size() >= 2) folder_lists.push_back(std::move(list));
  }
  // The map gives its lists in no fixed order. Sorting makes the result repeatable and puts
  // enclosing folders before what lies in them, which the covered marks below rely on.
  sort_groups_by_size(folder_lists, tree, depth);

  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> by_size;
  for (std::uint32_t j = 0; j < big.size(); ++j) {
    if (!inside[big[j].dir]) by_size[big[j].size].push_back(j);
  }
  std::vector<std::vector<std::uint32_t>> file_lists;
  for (auto& [size, list] : by_size) {
    if (list.size() >= 2) file_lists.push_back(std::move(list));
  }
  sort_groups_by_first(file_lists);

  // Only an estimate: members skipped later as covered are never read, while a large file that
  // survives the first cut is reported once for its sample and again for its full read.
  std::uint64_t expected = 0;
  for (const auto& list : folder_lists) {
    for (const auto i : list) expected += dirs[i].total_files;
  }
  for (const auto& list : file_lists) expected += list.size();
  progress.expect(expected);

  std::vector<std::uint8_t> buffer(digest::kBufferBytes, 0);
  std::vector<bool> covered(dirs.size(), false);
  std::vector<Group> groups;
  FullPass full(progress);

  for (const auto& list : folder_lists) {
    std::vector<std::uint32_t> a;
    std::vector<std::uint32_t> b;
    // Splits the list into folders not below a confirmed copy (a) and those below one (b). If /p
    // and /q are confirmed, /p/x and /q/x are both in b and add nothing new, so the list is
    // skipped. With a third copy /r/x, a holds only that one, and it is paired with b[0] to show
    // what it duplicates. With two or more in a, b is not needed.
    for (const auto i : list) (covered_above(tree, covered, i) ? b : a).push_back(i);
    if (a.empty()) continue;
    const bool pair = !b.empty() && a.size() == 1;
    const std::vector<std::uint32_t> chosen = pair ? std::vector{b[0], a[0]} : a;

    std::vector<FolderRead> reads;
    for (const auto m : chosen) {
      FolderRead read{m, {}, {}};
      auto content = folder_content(
          tree.path(m), [&](const std::string& path) -> std::expected<digest::FileDigest, Error> {
            auto d = digest::sample(path, buffer);
            if (!d) return d;
            if (progress.sampled(d->read)) return std::unexpected(Error::cancelled());
            // Recorded in the order folder_content reads, so that files at the same position in
            // two matching members correspond.
            read.files.push_back({path, *d, std::nullopt, std::nullopt});
            return d;
          });
      if (!content) {
        if (content.error().is_cancel()) return std::unexpected(content.error());
        // A member that cannot be read whole leaves the comparison, and the others go on without
        // it.
        continue;
      }
      // The folder was emptied after the walk. Two such folders would have equal digests and pass
      // for copies.
      if (content->files == 0) continue;
      read.content = *content;
      reads.push_back(std::move(read));
    }
    SubGroups sampled;
    for (std::uint32_t r = 0; r < reads.size(); ++r) {
      const Content& c = reads[r].content;
      // Members are positions in `reads`, not folder indexes of the tree; reads[r].index leads
      // back to the tree.
      sampled.join(c.digest, c.bytes, c.files).members.push_back(r);
    }
    // Only what the first cut kept is read in full.
    std::vector<SeenFile*> need;
    for (const auto& sub : sampled.all()) {
      if (sub.members.size() < 2) continue;
      for (const auto r : sub.members) {
        for (auto& f : reads[r].files) {
          // These pointers lead into `reads`, which must not grow or move until the full pass has
          // filled them. A file whose sample already took in every byte needs no second read.
          if (f.sampled.read < f.sampled.size) need.push_back(&f);
        }
      }
    }
    if (auto ran = full.run(need); !ran) return std::unexpected(ran.error());

    SubGroups confirmed;
    std::vector<blake3::Digest> identity(reads.size());
    for (const auto& sub : sampled.all()) {
      if (sub.members.size() < 2) continue;
      for (const auto r : sub.members) {
        auto exact = confirmed_digest(reads[r]);
        if (!exact) continue;
        identity[r] = identity_of(reads[r]);
        confirmed.join(*exact, sub.bytes, sub.files).members.push_back(r);
      }
    }
    for (const auto& sub : confirmed.all()) {
      if (sub.members.size() < 2) continue;
      std::vector<Copy> copies;
      std::vector<blake3::Digest> ids;
      auto add = [&](std::uint32_t r) {
        // Names of the same files are one copy, not two.
        if (std::find(ids.begin(), ids.end(), identity[r]) != ids.end()) return;
        ids.push_back(identity[r]);
        copies.push_back(folder_copy(tree, reads[r].index));
      };
      std::vector<std::uint32_t> members = sub.members;
      if (pair) {
        // The copy below the folder already shown leads, so the user sees where it lies.
        const auto lead = std::find_if(members.begin(), members.end(),
                                       [&](std::uint32_t r) { return reads[r].index == b[0]; });
        // Without the copy below the shown folder there is nothing to pair the remaining one with.
        if (lead == members.end()) continue;
        add(*lead);
        for (const auto r : members) {
          if (reads[r].index != b[0]) add(r);
        }
      } else {
        // Sorting comes before add, so among folders made of the same files the one with the
        // shortest path is kept.
        std::stable_sort(members.begin(), members.end(), [&](std::uint32_t x, std::uint32_t y) {
          return order(folder_copy(tree, reads[x].index), folder_copy(tree, reads[y].index));
        });
        for (const auto r : members) add(r);
      }
      // Folders made only of each other's hard links shrink to one copy here. They form no group
      // and stay uncovered.
      if (copies.size() < 2) continue;
      // Marks every confirmed member, including those left out as names of the same files;
      // otherwise their contents could turn up again in later lists.
      for (const auto r : sub.members) covered[reads[r].index] = true;
      groups.push_back(make_group(GroupKind::folder, sub.bytes, sub.files, std::move(copies)));
    }
  }

  // Big files: every list sampled first, then one full pass over all that the cut kept.
  struct FileList {
    std::uint64_t size = 0;
    std::vector<std::vector<SeenFile>> subs;  // by sampled digest, names of one file once
  };
  std::vector<FileList> lists;
  for (const auto& list : file_lists) {
    std::vector<std::uint32_t> kept;
    for (const auto j : list) {
      const std::uint32_t dir = big[j].dir;
      // Both tests are needed, since covered_above does not look at the folder the file lies in.
      if (!covered[dir] && !covered_above(tree, covered, dir)) kept.push_back(j);
    }
    if (kept.size() < 2) continue;
    SubGroups subs;
    std::vector<SeenFile> seen;
    // A sample of a file this small would read all of it: the full pass reads it instead,
    // on every thread.
    const bool whole = big[list[0]].size <= digest::kWindowThreshold;
    for (const auto j : kept) {
      const std::string path = tree.file_path(big[j]);
      if (whole) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // The size changed since the walk, so the file no longer belongs to this list.
        if (static_cast<std::uint64_t>(st.st_size) != big[j].size) continue;
        digest::FileDigest unread;
        unread.size = big[j].size;
        unread.dev = static_cast<std::uint64_t>(st.st_dev);
        unread.ino = static_cast<std::uint64_t>(st.st_ino);
        // Every file here joins under the same default digest, so the list stays one subgroup and
        // only the full pass tells its files apart.
        subs.join(blake3::Digest{}, big[j].size, 1)
            .members.push_back(static_cast<std::uint32_t>(seen.size()));
        seen.push_back({path, unread, std::nullopt, big[j].modified});
        continue;
      }
      auto d = digest::sample(path, buffer);
      if (!d) continue;
      if (progress.sampled(d->read)) return std::unexpected(Error::cancelled());
      if (d->size != big[j].size) continue;
      subs.join(d->hash, d->size, 1).members.push_back(static_cast<std::uint32_t>(seen.size()));
      seen.push_back({path, *d, std::nullopt, big[j].modified});
    }
    FileList out{big[list[0]].size, {}};
    for (const auto& sub : subs.all()) {
      if (sub.members.size() < 2) continue;
      std::vector<SeenFile> members;
      // Each position belongs to exactly one subgroup, so no entry of `seen` is moved from twice.
      for (const auto m : sub.members) members.push_back(std::move(seen[m]));
      // The order decides which name survives below: of several hard links to one file, the first
      // in this order is kept.
      std::stable_sort(members.begin(), members.end(), [](const SeenFile& x, const SeenFile& y) {
        return order(Copy{x.path, {}}, Copy{y.path, {}});
      });
      std::vector<SeenFile> once;
      for (auto& f : members) {
        const bool again = std::any_of(once.begin(), once.end(), [&](const SeenFile& o) {
          return o.sampled.dev == f.sampled.dev && o.sampled.ino == f.sampled.ino;
        });
        if (!again) once.push_back(std::move(f));
      }
      if (once.size() >= 2) out.subs.push_back(std::move(once));
    }
    if (!out.subs.empty()) lists.push_back(std::move(out));
  }
  // Pointers are taken only now that `lists` is complete. One pass over the files of all lists
  // lets the threads work across them instead of waiting at the end of each.
  std::vector<SeenFile*> need;
  for (auto& list : lists) {
    for (auto& sub : list.subs) {
      for (auto& f : sub) {
        if (f.sampled.read < f.sampled.size) need.push_back(&f);
      }
    }
  }
  if (auto ran = full.run(need); !ran) return std::unexpected(ran.error());
  for (auto& list : lists) {
    for (auto& sub : list.subs) {
      // Splits a subgroup again by full digest. Of three files with equal samples, where only two
      // are equal throughout, those two form a group and the third drops out.
      SubGroups exact;
      for (std::uint32_t k = 0; k < sub.size(); ++k) {
        const SeenFile& f = sub[k];
        const auto d = f.sampled.read < f.sampled.size ? f.full : f.sampled.hash;
        // No digest means that the file could not be read in full or had changed size by then.
        if (!d) continue;
        exact.join(*d, list.size, 1).members.push_back(k);
      }
      for (const auto& e : exact.all()) {
        if (e.members.size() < 2) continue;
        std::vector<Copy> copies;
        for (const auto k : e.members) copies.push_back({sub[k].path, sub[k].modified});
        sort_copies(copies);
        groups.push_back(make_group(GroupKind::file, list.size, 1, std::move(copies)));
      }
    }
  }
  return groups;
}

// For display only, since a lossy spelling may not name the real file. "/a/b" gives "b"; a path
// without a last component is shown whole.
std::string name_of(std::string_view path) {
  if (auto name = zelto_base::path_parts::file_name(path))
    return zelto_base::path_text::lossy(*name);
  return zelto_base::path_text::lossy(path);
}

// Compares length in bytes first, then components: "/z/a" with 4 bytes goes before "/a/bc" with 5.
// This picks the copy that leads a group and gives it its name.
bool order(const Copy& a, const Copy& b) {
  if (a.path.size() != b.path.size()) return a.path.size() < b.path.size();
  return zelto_base::path_parts::compare(a.path, b.path) < 0;
}

void sort_copies(std::vector<Copy>& copies) {
  std::stable_sort(copies.begin(), copies.end(), order);
}

// The lower-cased name decides and the raw name breaks ties, so "A" and "a" in one folder keep a
// fixed order.
void sort_names(std::vector<NamePair>& names) {
  std::stable_sort(names.begin(), names.end());
}

// A folder is never smaller than one inside it, so descending bytes puts outer folders first.
// Depth settles ties: if /a holds nothing but /a/x, both have the same bytes, and the list of /a
// with depth 1 goes before that of /a/x with depth 2. The lowest depth in a list counts for all of
// it.
void sort_groups_by_size(std::vector<std::vector<std::uint32_t>>& lists, const tree::Tree& tree,
                         const std::vector<std::uint32_t>& depth) {
  struct Keyed {
    std::uint64_t bytes;
    std::uint32_t min_depth;
    std::uint32_t first;
    std::vector<std::uint32_t> list;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(lists.size());
  for (auto& list : lists) {
    std::uint32_t shallowest = UINT32_MAX;
    for (const auto i : list) shallowest = std::min(shallowest, depth[i]);
    const std::uint32_t first = list.empty() ? 0 : list.front();
    // Members of one list have equal bytes, so the first speaks for all.
    const std::uint64_t bytes = list.empty() ? 0 : tree.dirs()[first].bytes;
    keyed.push_back({bytes, shallowest, first, std::move(list)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.bytes != b.bytes) return a.bytes > b.bytes;
    if (a.min_depth != b.min_depth) return a.min_depth < b.min_depth;
    return a.first < b.first;
  });
  for (std::size_t i = 0; i < lists.size(); ++i) lists[i] = std::move(keyed[i].list);
}

void sort_groups_by_first(std::vector<std::vector<std::uint32_t>>& lists) {
  std::stable_sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) {
    // Empty lists go first, and two empty ones count as equal; front() must not be called on
    // either.
    if (a.empty() || b.empty()) return !a.empty() < !b.empty();
    return a.front() < b.front();
  });
}

}  // namespace zelto_dup::compare
