/*
 * Sorts entries by lower-cased name, with folders either first or mixed in. order_of builds a key
 * per entry and returns a permutation of indexes; sort_by applies it by moving the entries.
 * media_order hands out the same permutation that sort_media applies, and lowercase_key states the
 * folders-first rule for a single pair.
 */
#include "zelto_desktop_lib/browse/order.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>

#include <algorithm>
#include <cstddef>

namespace zelto_desktop_lib::browse {

std::string lower_name(std::string_view name) {
  return zelto_base::text::lower(zelto_base::path_text::lossy(name));
}

bool lowercase_key(const Entry& a, const Entry& b) {
  // Two different kinds are decided here, so names are compared only within folders or within
  // files.
  if (a.is_dir != b.is_dir) return a.is_dir;
  return lower_name(a.name) < lower_name(b.name);
}

namespace {

struct Keyed {
  bool is_dir;
  std::string lower;
  std::size_t index;
};

// Lower-cases each name once and sorts the keys stably.
std::vector<std::size_t> order_of(const std::vector<Entry>& entries, bool folders_first) {
  std::vector<Keyed> keys;
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    keys.push_back({entries[i].is_dir, lower_name(entries[i].name), i});
  }
  std::stable_sort(keys.begin(), keys.end(), [folders_first](const Keyed& a, const Keyed& b) {
    if (folders_first && a.is_dir != b.is_dir) return a.is_dir;
    return a.lower < b.lower;  // std::string compares as unsigned bytes
  });
  // order[k] is the old index of the entry for place k: names b, A, a give 1, 2, 0, with A and a
  // tied and left in their incoming order.
  std::vector<std::size_t> order;
  order.reserve(keys.size());
  for (const auto& k : keys) order.push_back(k.index);
  return order;
}

void sort_by(std::vector<Entry>& entries, bool folders_first) {
  if (entries.size() < 2) return;
  std::vector<Entry> sorted;
  sorted.reserve(entries.size());
  // Each index occurs once in the permutation, so no entry is moved from twice.
  for (auto i : order_of(entries, folders_first)) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

}  // namespace

void sort_listing(std::vector<Entry>& entries) {
  sort_by(entries, true);
}

void sort_media(std::vector<Entry>& entries) {
  sort_by(entries, false);
}

std::vector<std::size_t> media_order(const std::vector<Entry>& entries) {
  return order_of(entries, false);
}

}  // namespace zelto_desktop_lib::browse
