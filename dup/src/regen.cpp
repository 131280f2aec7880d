/*
 * Marks folders that a build or package tool can make again, by their name and by marker files in
 * them or beside them. `detect` goes through the rolled-up tree once, sets one flag per folder and
 * lists the topmost match of each nest, if it holds any bytes, with its total size and file count,
 * largest first.
 */
#include "zelto_dup/regen.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_base/text.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace zelto_dup::regen {
namespace {

enum class Where : std::uint8_t { parent, own, anywhere };

struct Rule {
  std::string_view name;
  Where where;
  std::uint8_t marker;
  std::string_view kind;
};

constexpr std::array<Rule, 8> kRules{{
    {"pods", Where::parent, tree::kPodfile, "cocoapods"},
    {"venv", Where::own, tree::kPyvenvCfg, "python-venv"},
    {".venv", Where::own, tree::kPyvenvCfg, "python-venv"},
    {".next", Where::parent, tree::kPackageJson, "next-build"},
    {"target", Where::parent, tree::kCargoToml, "cargo-target"},
    {".gradle", Where::parent, tree::kGradle, "gradle"},
    {"__pycache__", Where::anywhere, 0, "python-cache"},
    {"node_modules", Where::parent, tree::kPackageJson, "node_modules"},
}};

std::optional<std::string_view> kind_of(const tree::Dir& dir, const tree::Dir& parent) {
  for (const auto& rule : kRules) {
    // Raw bytes: a byte that is not UTF-8 could not match these ASCII names as text either.
    if (!zelto_base::text::ascii_iequal(dir.name, rule.name)) continue;
    switch (rule.where) {
      case Where::parent:
        if (parent.markers & rule.marker) return rule.kind;
        break;
      case Where::own:
        if (dir.markers & rule.marker) return rule.kind;
        break;
      case Where::anywhere:
        return rule.kind;
    }
    // The name matched but its marker is missing. Each name stands once in the table, so no later
    // rule could match: a `target` without Cargo.toml beside it is an ordinary folder.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

Detected detect(const tree::Tree& tree) {
  const auto& dirs = tree.dirs();
  Detected out;
  out.inside.assign(dirs.size(), false);
  // Index 0, the root, is not tested. A parent has a lower index than its children, so its flag is
  // already settled here; a node_modules inside another is flagged but not listed again.
  for (std::size_t i = 1; i < dirs.size(); ++i) {
    const tree::Dir& d = dirs[i];
    if (out.inside[d.parent]) {
      out.inside[i] = true;
      continue;
    }
    const auto kind = kind_of(d, dirs[d.parent]);
    if (!kind) continue;
    out.inside[i] = true;
    // With no bytes to gain, the folder is flagged but not listed.
    if (d.bytes != 0) {
      out.list.push_back({tree.path(static_cast<std::uint32_t>(i)), *kind, d.bytes, d.total_files});
    }
  }
  sort_regenerable(out.list);
  return out;
}

void sort_regenerable(std::vector<Regenerable>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Regenerable& a, const Regenerable& b) {
    if (a.bytes != b.bytes) return a.bytes > b.bytes;
    return zelto_base::path_parts::compare(a.path, b.path) < 0;
  });
}

}  // namespace zelto_dup::regen
