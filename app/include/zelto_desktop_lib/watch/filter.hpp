// Which changed paths the disk watch ignores: the program's own areas, holding folders,
// version-control and system folders, and scratch files.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::watch {

inline constexpr std::array<std::string_view, 11> kIgnoredFolderNames = {
    ".git",
    ".svn",
    ".hg",
    "$recycle.bin",
    "system volume information",
    ".trash",
    ".trashes",
    ".spotlight-v100",
    ".fseventsd",
    ".documentrevisions-v100",
    ".temporaryitems"};

// The part of the watch's start record that the filter reads; start-up builds it and no
// thread changes it afterwards.
struct Filter {
  std::vector<std::string> own_areas;      // path keys
  std::vector<std::string> ignored_names;  // compared without ASCII case
  std::vector<std::string> holding_names;  // the holding folder's name in each language
};

bool is_ignored(const Filter& filter, const std::filesystem::path& path, std::string_view key);

}  // namespace zelto_desktop_lib::watch
