/*
 * Maps the cache index and its two kinds of record to and from JSON. Each type has one description
 * table, and both its read_record and its to_json go through that table, so reading and writing
 * share the same field names. IndexFile is the outer record and holds the lists of the other two;
 * ScanCache::save_index writes it through to_json.
 */
#include "zelto_desktop_lib/cache/records.hpp"

namespace zelto_desktop_lib::cache {

namespace record = zelto_base::record;
using record::def;
using record::Description;
using record::Json;
using record::opt;
using record::req;
using zelto_base::json::Node;

namespace {

// The table is a function-local static: it is built on the first call, and every later read or
// write of the type uses the same one.
const Description<Entry>& entry() {
  static const Description<Entry> d{
      "Entry",
      {req("root", &Entry::root), req("file", &Entry::file), req("scanned_at", &Entry::scanned_at),
       def("stale", &Entry::stale, false), def("net", &Entry::net, false)}};
  return d;
}

const Description<NodeSet>& node_set() {
  static const Description<NodeSet> d{
      "NodeSet",
      {req("root", &NodeSet::root), req("file", &NodeSet::file),
       req("node_depth", &NodeSet::node_depth), req("scanned_at", &NodeSet::scanned_at),
       req("fast", &NodeSet::fast), def("net", &NodeSet::net, false),
       def("dirty", &NodeSet::dirty, std::vector<std::string>{}),
       def("changed", &NodeSet::changed, std::vector<watch::Mark>{}),
       opt("patched_at", &NodeSet::patched_at)}};
  return d;
}

// ScanCache::load compares views with kViewsLayout. A mismatch costs only the saved views, while a
// wrong format or app makes it reject the whole index.
const Description<IndexFile>& index_file() {
  static const Description<IndexFile> d{
      "IndexFile",
      {req("format", &IndexFile::format), req("app", &IndexFile::app),
       req("entries", &IndexFile::entries), def("trees", &IndexFile::trees, std::vector<NodeSet>{}),
       def("views", &IndexFile::views, std::uint32_t{1})}};
  return d;
}

}  // namespace

record::Result read_record(const Node& n, Entry& out) {
  return entry().read(n, out);
}
record::Result read_record(const Node& n, NodeSet& out) {
  return node_set().read(n, out);
}
record::Result read_record(const Node& n, IndexFile& out) {
  return index_file().read(n, out);
}

void to_json(Json& j, const Entry& e) {
  entry().write(j, e);
}
void to_json(Json& j, const NodeSet& s) {
  node_set().write(j, s);
}
void to_json(Json& j, const IndexFile& f) {
  index_file().write(j, f);
}

}  // namespace zelto_desktop_lib::cache
