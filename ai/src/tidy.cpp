#include "zelto_ai/tidy.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>

#include <algorithm>
#include <map>

namespace zelto_ai::tidy {

namespace {

struct ShelfRow {
  std::string_view kind;
  std::string_view shelf;
};

constexpr std::array<ShelfRow, 17> kShelfOf{{
    {"image", "images"},
    {"raw", "images"},
    {"video", "videos"},
    {"subtitle", "videos"},
    {"audio", "music"},
    {"playlist", "music"},
    {"document", "documents"},
    {"text", "documents"},
    {"design", "design"},
    {"cad", "design"},
    {"font", "design"},
    {"model3d", "design"},
    {"installer", "programs"},
    {"exe", "programs"},
    {"vdisk", "programs"},
    {"archive", "archives"},
    {"database", "data"},
}};
constexpr std::array<std::string_view, 3> kMoreData{"config", "code", "web"};

bool hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Hashes and identifiers: eight or more hex digits and nothing but digits and separators.
bool hash_like(std::string_view stem) {
  const auto hex = std::count_if(stem.begin(), stem.end(), hex_digit);
  if (hex < 8) return false;
  return std::all_of(stem.begin(), stem.end(), [](char c) {
    return hex_digit(c) || c == ' ' || c == '(' || c == ')' || c == '-' || c == '_';
  });
}

}  // namespace

std::string_view shelf_of(std::string_view kind) {
  for (const auto& row : kShelfOf) {
    if (row.kind == kind) return row.shelf;
  }
  if (std::find(kMoreData.begin(), kMoreData.end(), kind) != kMoreData.end()) return "data";
  return "other";
}

std::optional<std::string> name_key(std::string_view file_name) {
  std::string_view stem = file_name;
  if (const auto dot = file_name.rfind('.'); dot != std::string_view::npos && dot > 0) {
    stem = file_name.substr(0, dot);
  }
  if (hash_like(stem)) return std::nullopt;

  std::size_t end = 0;
  std::size_t letters = 0;
  bool all_ascii = true;
  for (std::size_t i = 0; i < stem.size();) {
    const std::size_t at = i;
    const char32_t c = zelto_base::text::next_char(stem, i);
    if (!zelto_base::text::is_alphabetic(c)) break;
    end = i;
    ++letters;
    if (c >= 0x80 || i - at != 1) all_ascii = false;
  }
  if (letters < 2 || (letters == 2 && all_ascii)) return std::nullopt;
  std::string key(stem.substr(0, end));
  const std::string low = zelto_base::text::lower(key);
  if (low == "con" || low == "prn" || low == "aux" || low == "nul") return std::nullopt;
  return key;
}

std::vector<ShelfSummary> summary(const std::vector<presets::FileFact>& loose) {
  std::vector<ShelfSummary> out;
  for (const std::string_view shelf : kShelves) {
    ShelfSummary entry{shelf, 0, 0, {}};
    std::map<std::string, std::uint64_t> starts;
    for (const auto& f : loose) {
      if (shelf_of(f.kind) != shelf) continue;
      ++entry.count;
      entry.bytes += f.bytes;
      const auto name = zelto_base::path_parts::file_name(f.path.native());
      if (!name) continue;
      if (auto key = name_key(zelto_base::path_text::lossy(*name))) {
        ++starts[zelto_base::text::lower(*key)];
      }
    }
    if (entry.count == 0) continue;
    entry.starts.assign(starts.begin(), starts.end());
    std::stable_sort(entry.starts.begin(), entry.starts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (entry.starts.size() > 12) entry.starts.resize(12);
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace zelto_ai::tidy
