#include "zelto_desktop_lib/watch/filter.hpp"

#include "zelto_desktop_lib/core/path_parts.hpp"

#include <zelto_base/path_text.hpp>

#include <algorithm>
#include <array>

namespace zelto_desktop_lib::watch {

namespace {

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool equal_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

bool is_normal(std::string_view part) {
  return part != "/" && part != "." && part != "..";
}

// Editor, office and download leftovers and the desktop's own index files.
bool is_scratch(std::string_view file_name) {
  const std::string name = ascii_lower(zelto_base::path_text::lossy(file_name));
  if (name.size() <= 1) return false;
  static constexpr std::array<std::string_view, 3> kExact = {".ds_store", "thumbs.db",
                                                             "desktop.ini"};
  static constexpr std::array<std::string_view, 2> kPrefixes = {"~$", ".~lock."};
  static constexpr std::array<std::string_view, 6> kSuffixes = {".tmp",  ".temp",    ".crdownload",
                                                                ".part", ".partial", ".swp"};
  auto is = [&](std::string_view e) { return name == e; };
  auto begins = [&](std::string_view p) { return name.starts_with(p); };
  auto ends = [&](std::string_view s) { return name.ends_with(s); };
  return std::any_of(kExact.begin(), kExact.end(), is) ||
         std::any_of(kPrefixes.begin(), kPrefixes.end(), begins) ||
         std::any_of(kSuffixes.begin(), kSuffixes.end(), ends);
}

}  // namespace

bool is_ignored(const Filter& filter, const std::filesystem::path& path, std::string_view key) {
  const auto parts = path_parts::components(path.native());
  std::string_view last_normal;
  for (const auto part : parts) {
    if (is_normal(part)) last_normal = part;
  }
  if (last_normal.empty()) return false;

  for (const auto& area : filter.own_areas) {
    if (zelto_base::path_text::under(key, area)) return true;
  }
  for (const auto part : parts) {
    if (equal_ascii_case(part, ".zelto-hold") || part == "_dead-links") return true;
    for (const auto& hold : filter.holding_names) {
      if (part == hold) return true;
    }
    if (!is_normal(part)) continue;
    const std::string text = zelto_base::path_text::lossy(part);
    for (const auto& ignored : filter.ignored_names) {
      if (equal_ascii_case(text, ignored)) return true;
    }
  }
  return is_scratch(last_normal);
}

}  // namespace zelto_desktop_lib::watch
