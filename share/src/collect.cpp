#include "zelto_share/collect.hpp"

#include "zelto_share/seq.hpp"

namespace zelto_share::collect {

namespace record = zelto_base::record;
using record::Fields;
using record::Json;
using zelto_base::json::Node;

record::Result read_record(const Node& n, FileMeta& out) {
  return Fields("FileMeta")
      .req("path", out.path)
      .req("bytes", out.bytes)
      .opt("hash", out.hash)
      .read(n);
}

record::Result read_record(const Node& n, FolderMeta& out) {
  if (n.kind == zelto_base::json::Kind::array) {
    return detail::read_seq(n, "FolderMeta", 6, 6, [&out](std::size_t i, const Node& item) {
      switch (i) {
        case 0:
          return record::read_value(item, out.name);
        case 1:
          return record::read_value(item, out.files);
        case 2:
          return record::read_value(item, out.file_count);
        case 3:
          return record::read_value(item, out.total_bytes);
        case 4:
          return record::read_value(item, out.truncated);
        default:
          return record::read_value(item, out.skipped);
      }
    });
  }
  return Fields("FolderMeta")
      .req("name", out.name)
      .req("files", out.files)
      .req("file_count", out.file_count)
      .req("total_bytes", out.total_bytes)
      .req("truncated", out.truncated)
      .req("skipped", out.skipped)
      .read(n);
}

void to_json(Json& j, const FileMeta& f) {
  j = Json::object();
  j["path"] = f.path;
  j["bytes"] = f.bytes;
  // A file without a fingerprint has no "hash" member at all.
  if (f.hash) j["hash"] = *f.hash;
}

void to_json(Json& j, const FolderMeta& f) {
  j = Json::object();
  j["name"] = f.name;
  j["files"] = f.files;
  j["file_count"] = f.file_count;
  j["total_bytes"] = f.total_bytes;
  j["truncated"] = f.truncated;
  j["skipped"] = f.skipped;
}

}  // namespace zelto_share::collect
