/*
 * Carries paths in and out of JSON as strings. Reading rejects a node that is not a string, and
 * writing fails on bytes that are not valid UTF-8 instead of altering them.
 */
#include "zelto_fsops/path_json.hpp"

#include <zelto_base/path_text.hpp>

namespace zelto_fsops {

namespace record = zelto_base::record;

record::Result read_record(const zelto_base::json::Node& n, PathText& out) {
  if (n.kind != zelto_base::json::Kind::string) {
    return std::unexpected(record::invalid_type(n, "path string"));
  }
  out.bytes = n.text;
  return {};
}

std::expected<record::Json, std::string> path_json(const Path& p) {
  auto text = zelto_base::path_text::exact(p.native());
  if (!text) return std::unexpected(std::string(kInvalidUtf8Path));
  return record::Json(std::move(*text));
}

}  // namespace zelto_fsops
