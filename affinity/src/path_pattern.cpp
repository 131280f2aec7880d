/*
 * Compares folder paths with the path patterns of the maps, segment by segment. PathSegs::make
 * splits a real path and PathPattern::parse splits a pattern; both lower-case their text, so
 * matching ignores case. A pattern matches only paths of its own sort, with a drive or without.
 */
#include "zelto_affinity/path_pattern.hpp"

#include "zelto_affinity/text.hpp"

namespace zelto_affinity::map {

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

bool seg_equal(const std::string& pattern_seg, const std::string& path_seg) {
  // "*" stands for exactly one whole segment, not for part of a name or several levels.
  return pattern_seg == "*" || pattern_seg == path_seg;
}

}  // namespace

PathSegs PathSegs::make(std::string_view path) {
  PathSegs out;
  std::string_view rest = path;
  if (rest.size() >= 4 && rest.substr(0, 4) == "\\\\?\\") rest.remove_prefix(4);
  bool first_piece = true;
  std::size_t i = 0;
  while (i <= rest.size()) {
    std::size_t end = i;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    std::string_view piece = rest.substr(i, end - i);
    bool leading = first_piece && i == 0;
    first_piece = false;
    // "C:\Windows" sets drive and leaves the single segment "windows"; the letter itself is not
    // kept.
    if (leading && piece.size() == 2 && piece[1] == ':' &&
        ((piece[0] >= 'a' && piece[0] <= 'z') || (piece[0] >= 'A' && piece[0] <= 'Z'))) {
      out.drive = true;
    } else if (!piece.empty()) {
      out.segs.push_back(text::lower(piece));
    }
    i = end + 1;
  }
  if (!out.drive && (path.empty() || path.front() != '/')) {
    // The marker keeps a relative path from looking rooted: "usr/bin" becomes three segments, so
    // the pattern "/usr" does not match it.
    out.segs.insert(out.segs.begin(), std::string(1, '\0'));
  }
  return out;
}

std::optional<PathPattern> PathPattern::parse(std::string_view raw) {
  PathPattern p;
  p.text = text::lower(text::trim(raw));
  std::string_view rest = p.text;
  if (rest.size() >= 3 && rest.substr(0, 3) == "*:/") {
    p.any_drive = true;
    rest.remove_prefix(3);
  } else if (!rest.empty() && rest.front() == '/') {
    p.any_drive = false;
    rest.remove_prefix(1);
  } else {
    return std::nullopt;
  }
  std::size_t i = 0;
  while (i <= rest.size()) {
    std::size_t end = rest.find('/', i);
    if (end == std::string_view::npos) end = rest.size();
    // Empty pieces are dropped, so "*:/" alone has no segments and as a prefix matches every drive
    // path.
    if (end > i) p.segs.emplace_back(rest.substr(i, end - i));
    i = end + 1;
  }
  return p;
}

bool PathPattern::matches_exact(const PathSegs& path) const {
  if (any_drive != path.drive || segs.size() != path.segs.size()) return false;
  for (std::size_t k = 0; k < segs.size(); ++k) {
    if (!seg_equal(segs[k], path.segs[k])) return false;
  }
  return true;
}

bool PathPattern::matches_prefix(const PathSegs& path) const {
  if (any_drive != path.drive || segs.size() > path.segs.size()) return false;
  for (std::size_t k = 0; k < segs.size(); ++k) {
    if (!seg_equal(segs[k], path.segs[k])) return false;
  }
  return true;
}

}  // namespace zelto_affinity::map
