// The file list of a folder, as share_collect answers it and a new post carries it back.
#pragma once

#include <zelto_base/record.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelto_share::collect {

struct FileMeta {
  std::string path;  // relative to the folder, parts joined with "/"
  std::uint64_t bytes = 0;
  std::optional<std::string> hash;  // "blake3:" and 64 hex digits; none without a fingerprint
};

struct FolderMeta {
  std::string name;
  std::vector<FileMeta> files;
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;
  bool truncated = false;  // the folder had more files than the list may hold
  std::uint64_t skipped = 0;
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, FileMeta& out);
// Also takes the six values as an array in member order.
zelto_base::record::Result read_record(const zelto_base::json::Node& n, FolderMeta& out);

void to_json(zelto_base::record::Json& j, const FileMeta& f);
void to_json(zelto_base::record::Json& j, const FolderMeta& f);

}  // namespace zelto_share::collect
