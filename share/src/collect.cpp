/*
 * Reads and writes the JSON form of a collected folder and its files. One member table per type
 * serves both directions, and a folder is also accepted as a bare array of its values.
 */
#include "zelto_share/collect.hpp"

#include "zelto_share/seq.hpp"

namespace zelto_share::collect {

namespace record = zelto_base::record;
using record::Description;
using record::Json;
using record::opt;
using record::req;
using zelto_base::json::Node;

namespace {

const Description<FileMeta>& file_meta() {
  // A file without a fingerprint has no "hash" member at all.
  static const Description<FileMeta> d{
      "FileMeta",
      {req("path", &FileMeta::path), req("bytes", &FileMeta::bytes),
       opt("hash", &FileMeta::hash).omit_empty()}};
  return d;
}

const Description<FolderMeta>& folder_meta() {
  static const Description<FolderMeta> d{
      "FolderMeta",
      {req("name", &FolderMeta::name), req("files", &FolderMeta::files),
       req("file_count", &FolderMeta::file_count), req("total_bytes", &FolderMeta::total_bytes),
       req("truncated", &FolderMeta::truncated), req("skipped", &FolderMeta::skipped)}};
  return d;
}

}  // namespace

record::Result read_record(const Node& n, FileMeta& out) {
  return file_meta().read(n, out);
}

// An array carries no names, so the position alone decides the member: the cases must keep the
// order name, files, file_count, total_bytes, truncated, skipped. Both limits are 6, so five or
// seven values are refused. Values go straight into out, which can be partly filled when a later
// element fails.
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
        // Only index 5 gets here, because read_seq stops at the total of 6.
        default:
          return record::read_value(item, out.skipped);
      }
    });
  }
  return folder_meta().read(n, out);
}

void to_json(Json& j, const FileMeta& f) {
  file_meta().write(j, f);
}

void to_json(Json& j, const FolderMeta& f) {
  folder_meta().write(j, f);
}

}  // namespace zelto_share::collect
