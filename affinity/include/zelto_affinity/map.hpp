// Category maps: the raw record read from a map text, its normalisation into the compiled
// CategoryMap that rules edit and the judge reads, and the set of ten built-in maps.
#pragma once

#include "zelto_affinity/category.hpp"
#include "zelto_affinity/path_pattern.hpp"
#include "zelto_scan/kind.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

namespace zelto_affinity::map {

using category::Category;
using zelto_scan::kind::Kind;

// Relocation mode suggested for folders of a category.
enum class RelocateHint : std::uint8_t {
  link_only = 0,
  move = 1,
  move_and_link = 2,
  copy_verify = 3
};

std::string_view hint_text(RelocateHint h);

struct RawInner {
  std::string glob;
  float w = 0;
};

struct RawSize {
  std::vector<std::string> kinds;
  std::vector<std::pair<float, float>> points;  // (average MB, bonus)
};

// A map text as read, defaults filled in, nothing checked beyond types.
struct RawMap {
  Category category = Category::work;
  RelocateHint relocate_hint = RelocateHint::move;
  float bytes_share = 0.5f;
  std::uint32_t min_files = 1;
  bool gate_inner = true;
  std::optional<float> anchor_at;
  std::vector<std::string> no_anchor;
  std::vector<std::string> companions;
  std::vector<std::string> suppress;
  std::vector<std::string> paths;
  std::map<std::string, float> kind;  // ascending byte order of the keys
  std::map<std::string, float> dir;
  std::vector<RawInner> inner;
  std::optional<RawSize> size;
  std::map<std::string, std::vector<std::string>> aliases;
};

struct SizeCurve {
  std::vector<Kind> kinds;                      // never empty
  std::vector<std::pair<float, float>> points;  // never empty; average MB strictly rising
};

struct CategoryMap {
  Category category = Category::work;
  RelocateHint relocate_hint = RelocateHint::move;
  float bytes_share = 0.5f;
  std::uint32_t min_files = 1;
  bool gate_inner = true;
  std::optional<float> anchor_at;
  std::vector<PathPattern> no_anchor;
  std::vector<Category> companions;
  std::vector<std::string> suppress;
  std::vector<PathPattern> paths;
  std::array<float, zelto_scan::kind::kKindCount> kind_weights{};
  std::vector<std::pair<std::string, float>> dir;
  std::vector<std::pair<std::string, float>> inner;
  std::vector<std::string> user_names;
  std::vector<std::string> user_globs;
  std::optional<SizeCurve> size;
};

// Maps in ascending category id order.
void sort_maps(std::vector<CategoryMap>& maps);

// The TOML reader's error: what went wrong, where, and under which key.
struct TomlError {
  std::string message;
  std::string key;  // dotted key path, empty at the top level
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

struct MapError {
  struct Io {
    std::error_code error;
  };
  struct Parse {
    std::string file;
    TomlError source;
  };
  struct Duplicate {
    Category category;
  };
  struct UnknownKind {
    std::string file;
    std::string kind;
  };
  struct BadSize {
    std::string file;
  };
  struct UnknownCompanion {
    std::string file;
    std::string category;
  };

  std::variant<Io, Parse, Duplicate, UnknownKind, BadSize, UnknownCompanion> v;

  // "UnknownKind { file: \"x.toml\", kind: \"Document\" }", "Duplicate(Music)", ...
  std::string debug() const;
};

// Reads one map text into a RawMap; a syntax, type or range error is the reader's error.
std::expected<RawMap, TomlError> read_raw(std::string_view text);

// Checks and compiles a raw map; `file` only names the map in errors.
std::expected<CategoryMap, MapError> normalize(std::string_view file, RawMap raw);

// One map text carried in the program.
struct MapText {
  std::string_view file;
  std::string_view text;
};

// The ten texts carried in the program, in category order.
std::span<const MapText> builtin_texts();

struct AffinityMap {
  std::vector<CategoryMap> maps;  // sorted by category id

  // Reads, checks and normalises texts; a category described twice is `Duplicate`.
  static std::expected<AffinityMap, MapError> load(std::span<const MapText> texts);

  // The built-in maps. Their texts are part of the program, so a failure is a defect of
  // the program: the process stops with the error's debug form.
  static AffinityMap builtin();

  // The map of a category, or none when this set lacks it.
  const CategoryMap* find(Category c) const;

  // Edits the maps with the user's clues, in order: a token and the category it teaches,
  // none for a clue that only takes built-in evidence away. Never fails: tokens that
  // match nothing change nothing.
  static AffinityMap with_overrides(
      AffinityMap maps, std::span<const std::pair<std::string, std::optional<Category>>> clues);
};

}  // namespace zelto_affinity::map
