/*
 * Builds and recognises paths of the folders that hold items set aside. It picks the base folder
 * on a volume, turns an original location into one readable folder name, and tests whether a path
 * passes through such a folder. All of it works on text alone and does not touch the disk.
 */
#include "zelto_desktop_lib/dup/hold_paths.hpp"

#include <zelto_base/path_text.hpp>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

namespace zelto_desktop_lib::dup {

namespace {

std::string joined(std::string_view base, std::string_view name) {
  std::string out(base);
  // Avoids a double slash: "/" and "x" give "/x", "/mnt/a" and "x" give "/mnt/a/x". An empty base
  // gives the name alone.
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

bool kept(UChar32 c) {
  if (c == ' ' || c == '-' || c == '.') return true;
  // A negative value, which U8_NEXT gives for malformed input, also ends up here and is refused.
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  // Letters of other scripts stay readable, Hangul for one; the number types below also let in
  // signs such as a superscript two.
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool trimmed(UChar32 c) {
  return c == ' ' || c == '.' || c == '_';
}

void trim_end(std::vector<UChar32>& cs) {
  while (!cs.empty() && trimmed(cs.back())) cs.pop_back();
}

// Ignores case for ASCII letters only, so ".Zelto-Hold" matches as well.
bool is_hold_name(std::string_view c) {
  constexpr std::string_view kHold = ".zelto-hold";
  if (c.size() != kHold.size()) return false;
  for (std::size_t i = 0; i < c.size(); ++i) {
    char x = c[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != kHold[i]) return false;
  }
  return true;
}

}  // namespace

std::string join_on_volume(std::string_view mount, std::string_view name,
                           const std::optional<std::string>& home) {
  using zelto_base::path_text::key;
  // When the home folder lies on this volume it is preferred to the mount point: with home
  // /home/u, mount /home gives /home/u/name, while /mnt/disk gives /mnt/disk/name.
  if (home && zelto_base::path_text::under(key(*home), key(mount))) return joined(*home, name);
  return joined(mount, name);
}

// Runs of characters that are not kept become one underscore, then the ends are trimmed:
// "/home/a/b__c" turns into "_home_a_b_c" and finally "home_a_b_c". Different inputs can give the
// same name, so callers must handle clashes.
std::string origin_name(std::string_view name) {
  const std::string text = zelto_base::path_text::lossy(name);
  std::vector<UChar32> out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (kept(c)) {
      out.push_back(c);
    } else if (out.empty() || out.back() != '_') {
      out.push_back('_');
    }
  }
  std::size_t start = 0;
  while (start < out.size() && trimmed(out[start])) ++start;
  out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(start));
  trim_end(out);
  // Counts code points, not bytes, so no character is cut in half. The cut can leave a space, dot
  // or underscore at the end, hence the second trim.
  if (out.size() > 80) out.resize(80);
  trim_end(out);
  // Nothing is left of "/" or of a name made only of dots, and a folder needs some name.
  if (out.empty()) return "root";
  std::string result;
  for (UChar32 c : out) {
    char buf[4];
    std::int32_t n = 0;
    U8_APPEND_UNSAFE(buf, n, c);
    result.append(buf, static_cast<std::size_t>(n));
  }
  return result;
}

bool inside_hold(std::string_view path, std::optional<std::span<const std::string>> extra) {
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view raw = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Dot parts are skipped, not resolved, so "/a/.zelto-hold/../b" still counts as inside.
    if (raw.empty() || raw == "." || raw == "..") continue;
    const std::string c = zelto_base::path_text::lossy(raw);
    if (is_hold_name(c) || c == "_dead-links") return true;
    if (extra) {
      for (const auto& name : *extra) {
        if (c == name) return true;
      }
    }
  }
  return false;
}

}  // namespace zelto_desktop_lib::dup
