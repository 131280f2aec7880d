// The scan cache's index.json: the stored views and the stored trees. Paths are cache keys.
#pragma once

#include "zelto_desktop_lib/watch/mark.hpp"

#include <zelto_base/record.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelto_desktop_lib::cache {

// The layout stamps written into every new index.
inline constexpr std::uint32_t kIndexFormat = 3;
inline constexpr const char* kIndexApp = "1.1.0";
inline constexpr std::uint32_t kViewsLayout = 2;

// One stored view file.
struct Entry {
  std::string root;
  std::string file;  // 16 hex digits and ".json"
  std::uint64_t scanned_at = 0;
  bool stale = false;
  bool net = false;
};

// One stored tree file; the tree's nodes stay out of the index.
struct NodeSet {
  std::string root;
  std::string file;  // 16 hex digits, "-", scanned_at, ".tree"
  std::uint16_t node_depth = 0;
  std::uint64_t scanned_at = 0;
  bool fast = false;
  bool net = false;
  std::vector<std::string> dirty;    // keys the program changed since the tree was stored
  std::vector<watch::Mark> changed;  // changes the disk watch noticed since then
  std::optional<std::uint64_t> patched_at;
};

struct IndexFile {
  std::uint32_t format = kIndexFormat;
  std::string app = kIndexApp;
  std::vector<Entry> entries;
  std::vector<NodeSet> trees;
  std::uint32_t views = kViewsLayout;  // an index written before view layouts read as 1
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Entry& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, NodeSet& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, IndexFile& out);

void to_json(zelto_base::record::Json& j, const Entry& e);
void to_json(zelto_base::record::Json& j, const NodeSet& s);
void to_json(zelto_base::record::Json& j, const IndexFile& f);

}  // namespace zelto_desktop_lib::cache
