/*
 * Joins the views of several scans into one, adding totals and matching categories by id. Lists
 * are collected whole first, then sorted and cut, so the result does not depend on one view's cut
 * being made too early.
 */
#include "zelto_desktop_lib/view/merge.hpp"

#include "zelto_desktop_lib/view/orders.hpp"

#include <algorithm>

namespace zelto_desktop_lib::view {

namespace {

constexpr std::size_t kMaxChips = 6;

// `m` grows by `c`. Confidence and hint must be settled before `m.bytes` changes, since both need
// the old size. 300 bytes at 0.9 and 100 at 0.5 give 320 / 400 = 0.8.
void add_into(CategoryView& m, const CategoryView& c) {
  const std::uint64_t sum = m.bytes + c.bytes;
  if (sum != 0) {
    m.confidence =
        (static_cast<float>(c.bytes) * c.confidence + static_cast<float>(m.bytes) * m.confidence) /
        static_cast<float>(sum);
  }
  // The larger part decides the hint; on a tie the earlier one stays.
  if (m.bytes < c.bytes) m.hint = c.hint;
  m.bytes = sum;
  m.folders += c.folders;
  if (c.loose) {
    if (!m.loose) m.loose = LooseView{};
    m.loose->files += c.loose->files;
    m.loose->bytes += c.loose->bytes;
  }
  for (const auto& chip : c.chips) {
    if (std::find(m.chips.begin(), m.chips.end(), chip) == m.chips.end()) m.chips.push_back(chip);
  }
  m.top.insert(m.top.end(), c.top.begin(), c.top.end());
}

}  // namespace

ScanView merge(const std::vector<ScanView>& views) {
  // The longest list found in any input becomes the limit for the merged one.
  std::size_t most_top = 0;
  std::size_t most_mixed = 0;
  for (const auto& v : views) {
    most_mixed = std::max(most_mixed, v.mixed.size());
    for (const auto& c : v.categories) most_top = std::max(most_top, c.top.size());
  }

  ScanView out;
  out.fast = false;
  out.cached = true;
  out.unknown = false;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto& v = views[i];
    if (i > 0) out.root += " + ";
    out.root += v.root;
    out.total_bytes += v.total_bytes;
    out.other_bytes += v.other_bytes;
    out.dirs += v.dirs;
    out.files += v.files;
    out.errors += v.errors;
    // The oldest scan time counts. The first view's time is taken as it is, so the starting value
    // does not enter the minimum.
    out.scanned_at = i == 0 ? v.scanned_at : std::min(out.scanned_at, v.scanned_at);
    out.stale = out.stale || v.stale;
    out.network = out.network || v.network;
    // Each scanned root appears as one child, without a purpose of its own.
    out.children.push_back(ChildView{v.root, v.root, v.total_bytes, std::nullopt});
    for (const auto& c : v.categories) {
      auto m = std::find_if(out.categories.begin(), out.categories.end(),
                            [&](const CategoryView& x) { return x.id == c.id; });
      if (m == out.categories.end()) {
        out.categories.push_back(c);
      } else {
        add_into(*m, c);
      }
    }
    out.mixed.insert(out.mixed.end(), v.mixed.begin(), v.mixed.end());
  }
  for (auto& c : out.categories) {
    sort_folders_by_size(c.top);
    if (c.top.size() > most_top) c.top.resize(most_top);
    // Chips stay in the order they were first seen, so those of earlier views survive the cut.
    if (c.chips.size() > kMaxChips) c.chips.resize(kMaxChips);
  }
  sort_categories_by_size(out.categories);
  sort_folders_by_total(out.mixed);
  if (out.mixed.size() > most_mixed) out.mixed.resize(most_mixed);
  return out;
}

}  // namespace zelto_desktop_lib::view
