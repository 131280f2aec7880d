// The scan tree: the walk state of one root (TreeScan), what goes into it for every entry
// met (add), and the finished folder records (DirNode).
#pragma once

#include "zelto_scan/kind.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zelto_scan {

// The node depth every scan of the program uses: folders down to depth 4 get a node.
inline constexpr std::uint16_t kNodeDepth = 4;

// Options fixed when a scan starts.
struct ScanOptions {
  std::vector<std::string> excludes;        // entries under any of these are skipped entirely
  std::optional<std::uint16_t> max_depth;   // only folders shallower than this are read
  std::optional<std::uint16_t> node_depth;  // only folders this deep or shallower get a node
};

// One directory entry met by the walk. The full path is only built when needed.
struct Entry {
  std::optional<std::uint64_t> modified;  // whole seconds since 1970; none before 1970
  std::string_view folder;                // the containing folder, in normal form
  std::string_view name;                  // the raw name bytes
  std::uint64_t size = 0;                 // 0 for folders and links
  std::uint16_t depth = 0;
  bool is_dir = false;
  bool is_link = false;

  std::string path() const;
};

// The file status fields entry_from reads.
struct FileStatus {
  std::uint32_t mode = 0;
  std::uint64_t size = 0;
  std::int64_t mtime_sec = 0;
  std::uint32_t mtime_nsec = 0;
  bool has_mtime = true;
};

// Builds an Entry from S_IFMT bits and an optional status record.
Entry entry_from(std::string_view folder, std::string_view name, std::uint32_t type_bits,
                 const FileStatus* status, std::uint16_t depth);

// One direct entry of a folder: its name as UTF-8 text and whether it is a folder.
struct Child {
  std::string_view name;
  bool is_dir = false;
  friend bool operator==(const Child&, const Child&) = default;
};

// A folder's direct entries in the order read, kept in one byte arena so that a whole disk's
// names cost little more than their bytes.
class ChildList {
 public:
  // Appends a name; invalid UTF-8 is replaced by U+FFFD.
  void push_back(std::string_view name_bytes, bool is_dir);
  // Appends every entry of `other`, in its order.
  void append(const ChildList& other);

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  Child operator[](std::size_t i) const;

  class Iterator {
   public:
    Iterator(const ChildList* l, std::size_t i) : l_(l), i_(i) {}
    Child operator*() const { return (*l_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }

   private:
    const ChildList* l_;
    std::size_t i_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

  void shrink_to_fit();
  // Memory held, in bytes.
  std::size_t bytes() const { return names_.capacity() + ends_.capacity() * sizeof(std::uint32_t); }
  friend bool operator==(const ChildList&, const ChildList&) = default;

 private:
  static constexpr std::uint32_t kDirBit = 0x80000000u;
  std::string names_;
  std::vector<std::uint32_t> ends_;  // end offset of each name, top bit = folder
};

// One folder of the scan tree.
struct DirNode {
  std::optional<std::size_t> parent;    // none for the root
  std::optional<std::uint64_t> newest;  // newest modification among the files counted here
  std::string path;                     // raw bytes
  ChildList children;
  kind::Mix kinds;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t total_bytes = 0;  // bytes of the whole subtree, set by finish
  std::uint16_t depth = 0;

  friend bool operator==(const DirNode&, const DirNode&) = default;
};

struct QueuedFolder {
  std::string path;
  std::uint16_t depth = 0;
  friend bool operator==(const QueuedFolder&, const QueuedFolder&) = default;
};

// The reading state: a stack of folders still to read and what has been met so far.
struct Walk {
  std::vector<QueuedFolder> queue;
  std::uint64_t dirs = 0;
  std::uint64_t files = 0;  // files and links
  std::uint64_t bytes = 0;
  std::uint64_t errors = 0;
};

struct Totals {
  std::uint64_t dirs = 0;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t tick = 0;  // last progress step handed to the driver
};

// The most recent ancestor lookup of add().
struct LastLookup {
  std::string parent;
  std::size_t index = 0;
  bool direct = false;
};

// The tree being built: nodes (parents before children) and their derived lookups.
struct Tree {
  std::vector<DirNode> nodes;
  std::unordered_map<std::string, std::size_t> index;  // node path -> node index
  std::optional<LastLookup> last;
  Totals totals;

  // Rebuilds `index` from `nodes` (after loading) and forgets `last`.
  void reindex();

  // Appends an empty node for a folder and indexes its path; returns its index.
  std::size_t add_node(std::optional<std::size_t> parent, std::string path, std::uint16_t depth);
};

// The later of two optional times; a none on either side keeps the other.
std::optional<std::uint64_t> newest_of(std::optional<std::uint64_t> a,
                                       std::optional<std::uint64_t> b);

// Puts one entry into the tree: lists it in its folder's node, counts a file into the
// nearest noded ancestor, or adds a node for a folder.
void add(Tree& tree, const ScanOptions& options, const Entry& entry);

// File identity of a folder, so that one reached twice (bind mounts) is read once.
struct FolderId {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};
struct FolderIdHash {
  std::size_t operator()(const FolderId& f) const { return f.dev * 0x9E3779B97F4A7C15ull ^ f.ino; }
};

// A scan in progress. A plain value: it can be stopped after any folder, stored and resumed.
struct TreeScan {
  std::string root;  // normal form
  ScanOptions options;
  Walk walk;
  bool at_root = true;
  Tree tree;
  bool done = false;
  // Folders already queued; derived, not stored: a resumed scan starts it afresh.
  std::unordered_set<FolderId, FolderIdHash> seen;

  // A new scan: the root node, the root queued.
  static TreeScan create(std::string_view root, ScanOptions options);

  // Counts an entry, adds it to the tree and queues it when it is a folder to read;
  // `may_enter` is false for folders the walk must not read (seen before, virtual).
  void visit(const Entry& entry, bool may_enter);
};

struct Finished {
  std::vector<DirNode> nodes;
  std::uint64_t dirs = 0;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t errors = 0;
};

// Sets every node's total_bytes from its subtree and lifts newest times to the ancestors;
// nodes are parents before children.
void roll_up(std::vector<DirNode>& nodes);

// Rolls sizes and newest times up to the root and ends the scan.
Finished finish(TreeScan&& scan);

}  // namespace zelto_scan
