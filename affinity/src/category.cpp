/*
 * Converts categories to and from their text through two tables whose positions are the category
 * numbers, and sorts lists of those numbers.
 */
#include "zelto_affinity/category.hpp"

#include <algorithm>

namespace zelto_affinity::category {

namespace {

// from_id casts the position found here straight to Category, so "dev" at position 2 gives value
// 2; the order must follow index().
constexpr std::array<std::string_view, kCount> kIds = {
    "work", "game", "dev", "music", "movie", "video", "photo", "cad", "utility", "system",
};

constexpr std::array<std::string_view, kCount> kDebugNames = {
    "Work", "Game", "Dev", "Music", "Movie", "Video", "Photo", "Cad", "Utility", "System",
};

}  // namespace

std::optional<Category> from_id(std::string_view text) {
  for (std::size_t i = 0; i < kCount; ++i) {
    if (kIds[i] == text) return static_cast<Category>(i);
  }
  return std::nullopt;
}

std::string_view id(Category c) {
  return kIds[index(c)];
}

std::string_view debug_name(Category c) {
  return kDebugNames[index(c)];
}

void sort_categories(std::vector<std::uint8_t>& categories) {
  std::stable_sort(categories.begin(), categories.end());
}

}  // namespace zelto_affinity::category
