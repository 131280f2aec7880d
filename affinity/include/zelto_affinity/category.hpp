// The ten built-in folder purposes, in their fixed order; every per-category array is
// indexed by this value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zelto_affinity::category {

enum class Category : std::uint8_t {
  work = 0,
  game = 1,
  dev = 2,
  music = 3,
  movie = 4,
  video = 5,
  photo = 6,
  cad = 7,
  utility = 8,
  system = 9,
};

inline constexpr std::size_t kCount = 10;

// "No category" where an optional category is stored in a byte.
inline constexpr std::uint8_t kNone = 255;

inline constexpr std::array<Category, kCount> kAll = {
    Category::work,  Category::game,  Category::dev, Category::music,   Category::movie,
    Category::video, Category::photo, Category::cad, Category::utility, Category::system,
};

// The exact lower-case id; anything else (other case, blanks, "none", "u1") is no category.
std::optional<Category> from_id(std::string_view id);

// "work" ... "system".
std::string_view id(Category c);

// The capitalised name of debug output: "Work" ... "System".
std::string_view debug_name(Category c);

// Category bytes in ascending id order (work first, system last).
void sort_categories(std::vector<std::uint8_t>& categories);

inline constexpr std::uint8_t byte(Category c) {
  return static_cast<std::uint8_t>(c);
}
inline constexpr std::size_t index(Category c) {
  return static_cast<std::size_t>(c);
}

}  // namespace zelto_affinity::category
