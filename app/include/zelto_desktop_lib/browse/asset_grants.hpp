// The folders and files whose contents the web view may load through the shell's asset
// protocol. Empty at start, held in memory only, grown by the browsing commands. Grants
// and requests are both compared in their resolved form (realpath), so neither a symbolic
// link nor ".." can reach outside a grant. Safe from any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace zelto_desktop_lib::browse {

class AssetGrants {
 public:
  // A folder with everything under it. False when the folder cannot be resolved.
  bool grant_tree(const std::filesystem::path& folder);
  // One file (or one folder without what lies under it).
  bool grant_file(const std::filesystem::path& file);
  // A folder and its direct entries, nothing deeper.
  bool grant_children(const std::filesystem::path& folder);

  // Whether `path`, once resolved, lies inside a grant. A path that cannot be resolved
  // (missing, dangling link) is never allowed.
  bool allows(const std::filesystem::path& path) const;

 private:
  enum class Reach : unsigned char { file, children, tree };
  bool add(const std::filesystem::path& p, Reach reach);

  mutable std::mutex mu_;
  std::set<std::pair<std::string, Reach>> grants_;
};

}  // namespace zelto_desktop_lib::browse
