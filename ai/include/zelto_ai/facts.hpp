// What the presets and the planner know of one scan: its folders with their purpose, size
// and idle time, the mounted volumes, and the files lying loose in the scanned folder.
#pragma once

#include <zelto_fsops/op.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelto_ai::presets {

struct FolderFact {
  zelto_fsops::Path path;
  std::string purpose;                               // the category id it is listed under
  std::optional<std::uint32_t> idle_days;            // none without a modification time
  std::uint64_t bytes = 0;                           // the folder with everything below it
  zelto_fsops::Mode mode = zelto_fsops::Mode::Move;  // suggested for its category
};

struct DriveFact {
  zelto_fsops::Path mount;
  std::uint64_t total_bytes = 0;
  std::uint64_t free_bytes = 0;
  bool links = false;  // its file system takes symbolic links
};

// One file directly inside the scanned folder.
struct FileFact {
  zelto_fsops::Path path;  // the scanned folder joined with the file's name
  std::string kind;        // the scanner's lower-case kind name ("image", "archive" ...)
  std::uint64_t bytes = 0;
};

// One item a preset would move or link: a folder, or for the loose-file preset a file.
struct Candidate {
  FolderFact folder;  // a copy of the folder's facts (a loose file's: purpose = its shelf)
  zelto_fsops::Path src;
  zelto_fsops::Path dst;
  std::optional<zelto_fsops::Mode> mode;  // of the relocation
};

struct ScanFacts {
  zelto_fsops::Path root;
  std::vector<FolderFact> folders;
  std::vector<DriveFact> drives;
  std::vector<FileFact> loose;  // empty unless the loose files were collected
};

}  // namespace zelto_ai::presets
