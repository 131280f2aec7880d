// Scan trees built by hand for the view builder's tests: nodes in walk order, file kinds
// from the names, subtree sizes rolled up as the walk's finish does.
#pragma once

#include <zelto_scan/kind.hpp>
#include <zelto_scan/tree.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelto_desktop_lib::testing {

using Files = std::vector<std::pair<std::string, std::uint64_t>>;

class TreeBuilder {
 public:
  // Adds a folder; the root is the first one, with no parent. Answers its position.
  std::size_t add(const std::string& path, std::optional<std::size_t> parent,
                  const Files& files = {}, std::optional<std::uint64_t> newest = std::nullopt) {
    zelto_scan::DirNode n;
    n.path = path;
    n.parent = parent;
    n.depth = parent ? static_cast<std::uint16_t>(nodes_[*parent].depth + 1) : 0;
    n.newest = newest;
    for (const auto& [name, size] : files) {
      n.children.push_back(name, false);
      n.kinds.add(zelto_scan::kind::of(name, size), size);
      n.files += 1;
      n.bytes += size;
    }
    if (parent) {
      const auto slash = path.rfind('/');
      nodes_[*parent].children.push_back(path.substr(slash + 1), true);
    }
    nodes_.push_back(std::move(n));
    return nodes_.size() - 1;
  }

  std::vector<zelto_scan::DirNode> finish() {
    auto nodes = nodes_;
    for (auto& n : nodes) n.total_bytes = n.bytes;
    for (std::size_t i = nodes.size(); i-- > 1;) {
      if (nodes[i].parent) nodes[*nodes[i].parent].total_bytes += nodes[i].total_bytes;
    }
    return nodes;
  }

 private:
  std::vector<zelto_scan::DirNode> nodes_;
};

// Ten tracks of `size` bytes each.
inline Files album(std::uint64_t size) {
  Files f;
  for (int i = 1; i <= 10; ++i) {
    f.emplace_back((i < 10 ? "0" : "") + std::to_string(i) + " Track.flac", size);
  }
  f.emplace_back("cover.jpg", size / 100);
  return f;
}

}  // namespace zelto_desktop_lib::testing
