// Path patterns of the category maps and user rules, and folder paths prepared for them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_affinity::map {

// A folder path split into lower-cased segments, with its drive letter taken off.
struct PathSegs {
  std::vector<std::string> segs;
  bool drive = false;

  // Never fails. A relative path or one that begins with a backslash gets a first
  // segment U+0000, so only patterns starting with "*" can reach it.
  static PathSegs make(std::string_view path);
};

// "*:/..." (under any drive letter) or "/..." (under the root); "*" is any one segment.
struct PathPattern {
  std::string text;  // trimmed and lower-cased; the pattern's identity
  std::vector<std::string> segs;
  bool any_drive = false;

  // None for a text without a valid anchor ("", "foo", "c:/x", "~/x").
  static std::optional<PathPattern> parse(std::string_view text);

  // The whole path (used for `no_anchor`).
  bool matches_exact(const PathSegs& path) const;
  // The leading part of the path (used for `paths`).
  bool matches_prefix(const PathSegs& path) const;

  bool operator==(const PathPattern&) const = default;
};

}  // namespace zelto_affinity::map
