/*
 * Looks for the media library in fixed places around a folder, then at an absolute path from the
 * environment, and returns the first candidate that is a regular file. The test follows symbolic
 * links, and nothing is loaded.
 */
#include "zelto_play/play.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

namespace zelto_play {

namespace {

bool regular_file(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folder(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<std::filesystem::path> find_library(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> candidates = {
      dir / kLibraryName,
      dir / kLibraryFolder / kLibraryName,
  };
  // Only an absolute value counts: a relative one would depend on the working folder.
  const char* env = std::getenv(std::string(kLibraryVariable).c_str());
  if (env != nullptr && env[0] == '/') {
    const std::filesystem::path named(env);
    // A folder stands for the library file inside it; another value is taken as the file itself
    // and tested below.
    candidates.push_back(folder(named) ? named / kLibraryName : named);
  }
  for (const auto& c : candidates) {
    if (regular_file(c)) return c;
  }
  return std::nullopt;
}

}  // namespace zelto_play
