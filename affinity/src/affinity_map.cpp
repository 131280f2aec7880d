/*
 * Turns map texts into a checked, sorted set of category maps, and map errors into debug text.
 * Each text is read raw, compared with the categories already built, then normalised; the first
 * failure ends the load and discards the maps built so far. The built-in set takes the same route
 * but stops the process on an error instead of returning it.
 */
#include "zelto_affinity/map.hpp"

#include <zelto_base/text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zelto_affinity::map {

namespace {

using zelto_base::text::debug_quoted;

// Doubled braces in the format string print as single literal ones.
std::string toml_debug(const TomlError& e) {
  return fmt::format("TomlError {{ message: {}, key: {}, line: {}, column: {} }}",
                     debug_quoted(e.message), debug_quoted(e.key), e.line, e.column);
}

}  // namespace

std::string MapError::debug() const {
  struct Visit {
    std::string operator()(const Io& e) const {
      return fmt::format("Io(Os {{ code: {}, message: {} }})", e.error.value(),
                         debug_quoted(e.error.message()));
    }
    std::string operator()(const Parse& e) const {
      return fmt::format("Parse {{ file: {}, source: {} }}", debug_quoted(e.file),
                         toml_debug(e.source));
    }
    std::string operator()(const Duplicate& e) const {
      return fmt::format("Duplicate({})", category::debug_name(e.category));
    }
    std::string operator()(const UnknownKind& e) const {
      return fmt::format("UnknownKind {{ file: {}, kind: {} }}", debug_quoted(e.file),
                         debug_quoted(e.kind));
    }
    std::string operator()(const BadSize& e) const {
      return fmt::format("BadSize {{ file: {} }}", debug_quoted(e.file));
    }
    std::string operator()(const UnknownCompanion& e) const {
      return fmt::format("UnknownCompanion {{ file: {}, category: {} }}", debug_quoted(e.file),
                         debug_quoted(e.category));
    }
  };
  // The visitor needs an overload for every alternative of the variant; a new error type without
  // one does not compile.
  return std::visit(Visit{}, v);
}

std::expected<AffinityMap, MapError> AffinityMap::load(std::span<const MapText> texts) {
  AffinityMap out;
  for (const auto& t : texts) {
    auto raw = read_raw(t.text);
    if (!raw) return std::unexpected(MapError{MapError::Parse{std::string(t.file), raw.error()}});
    // Runs before normalising, so a repeated category is reported as Duplicate even if its text
    // also names an unknown kind.
    for (const auto& built : out.maps) {
      if (built.category == raw->category) {
        return std::unexpected(MapError{MapError::Duplicate{raw->category}});
      }
    }
    auto m = normalize(t.file, std::move(*raw));
    if (!m) return std::unexpected(m.error());
    out.maps.push_back(std::move(*m));
  }
  sort_maps(out.maps);
  return out;
}

void sort_maps(std::vector<CategoryMap>& maps) {
  std::stable_sort(maps.begin(), maps.end(), [](const CategoryMap& a, const CategoryMap& b) {
    return category::byte(a.category) < category::byte(b.category);
  });
}

AffinityMap AffinityMap::builtin() {
  auto loaded = load(builtin_texts());
  if (!loaded) {
    std::fprintf(stderr, "내장 사전 맵은 항상 유효해야 한다: %s\n", loaded.error().debug().c_str());
    std::abort();
  }
  return std::move(*loaded);
}

// The pointer refers into this set's vector, so it must not be used after the set is destroyed or
// its maps are reallocated.
const CategoryMap* AffinityMap::find(Category c) const {
  for (const auto& m : maps) {
    if (m.category == c) return &m;
  }
  return nullptr;
}

}  // namespace zelto_affinity::map
