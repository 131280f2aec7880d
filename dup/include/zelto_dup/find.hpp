// One duplicate search of a folder: the walk into the folder tree, the signatures, the
// regenerable folders, the confirmed groups in their final order and cut to 200. Only
// reads; cancelled through its progress object.
#pragma once

#include "zelto_dup/compare.hpp"
#include "zelto_dup/error.hpp"
#include "zelto_dup/group.hpp"
#include "zelto_dup/regen.hpp"

#include <zelto_base/record.hpp>
#include <zelto_scan/walk.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace zelto_dup {

inline constexpr std::size_t kGroupCap = 200;
inline constexpr std::uint64_t kWalkBlock = 4096;  // entries between two walk checks

// The size threshold of "minMb": 64 MiB when absent, at least 1 MiB, at most 1,048,576 MiB.
std::uint64_t threshold_bytes(std::optional<std::uint32_t> min_mb);

struct SearchRequest {
  std::string root;
  std::vector<std::string> holding;  // every place a holding folder may stand
  std::uint64_t threshold = 0;
};

struct Found {
  std::vector<Group> groups;  // at most kGroupCap
  std::vector<Regenerable> regenerable;
  std::uint64_t files_seen = 0;
  std::uint64_t dirs_seen = 0;
  bool truncated = false;
  // Copies and folders left out because their paths cannot be written as text, so that no
  // plan acts on a lossy spelling of them.
  std::vector<std::string> not_text;
};

class SearchProgress : public compare::Progress {
 public:
  // At the start and after each folder that completes a block of kWalkBlock entries, with
  // the tree's file and byte counts; true stops the search.
  virtual bool walked(std::uint64_t files, std::uint64_t bytes) = 0;
};

// A root that cannot be listed fails with the system's error, one on a virtual file system
// with Error::virtual_root(); sub-folders that cannot be
// read, virtual file systems and folders met a second time are left out of the folder
// groups and the walk goes on. A stop answers Error::cancelled().
std::expected<Found, Error> find(const SearchRequest& request, SearchProgress& progress,
                                 const zelto_scan::Fence& fence);

// The dup_find reply: groups, regenerable, files_seen, dirs_seen, truncated.
zelto_base::record::Json to_json(const Found& found);

}  // namespace zelto_dup
