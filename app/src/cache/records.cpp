#include "zelto_desktop_lib/cache/records.hpp"

namespace zelto_desktop_lib::cache {

namespace record = zelto_base::record;
using record::Fields;
using record::Json;
using zelto_base::json::Node;

record::Result read_record(const Node& n, Entry& out) {
  return Fields("Entry")
      .req("root", out.root)
      .req("file", out.file)
      .req("scanned_at", out.scanned_at)
      .def("stale", out.stale, false)
      .def("net", out.net, false)
      .read(n);
}

record::Result read_record(const Node& n, NodeSet& out) {
  return Fields("NodeSet")
      .req("root", out.root)
      .req("file", out.file)
      .req("node_depth", out.node_depth)
      .req("scanned_at", out.scanned_at)
      .req("fast", out.fast)
      .def("net", out.net, false)
      .def("dirty", out.dirty, std::vector<std::string>{})
      .def("changed", out.changed, std::vector<watch::Mark>{})
      .opt("patched_at", out.patched_at)
      .read(n);
}

record::Result read_record(const Node& n, IndexFile& out) {
  return Fields("IndexFile")
      .req("format", out.format)
      .req("app", out.app)
      .req("entries", out.entries)
      .def("trees", out.trees, std::vector<NodeSet>{})
      .def("views", out.views, std::uint32_t{1})
      .read(n);
}

void to_json(Json& j, const Entry& e) {
  j = Json::object();
  j["root"] = e.root;
  j["file"] = e.file;
  j["scanned_at"] = e.scanned_at;
  j["stale"] = e.stale;
  j["net"] = e.net;
}

void to_json(Json& j, const NodeSet& s) {
  j = Json::object();
  j["root"] = s.root;
  j["file"] = s.file;
  j["node_depth"] = s.node_depth;
  j["scanned_at"] = s.scanned_at;
  j["fast"] = s.fast;
  j["net"] = s.net;
  j["dirty"] = s.dirty;
  j["changed"] = s.changed;
  j["patched_at"] = record::opt_json(s.patched_at);
}

void to_json(Json& j, const IndexFile& f) {
  j = Json::object();
  j["format"] = f.format;
  j["app"] = f.app;
  j["entries"] = f.entries;
  j["trees"] = f.trees;
  j["views"] = f.views;
}

}  // namespace zelto_desktop_lib::cache
