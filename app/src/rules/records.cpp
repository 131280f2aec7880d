#include "zelto_desktop_lib/rules/records.hpp"

namespace zelto_desktop_lib::rules {

namespace record = zelto_base::record;
using record::Fields;
using record::Json;
using zelto_base::json::Node;

record::Result read_record(const Node& n, Custom& out) {
  return Fields("Custom")
      .req("id", out.id)
      .req("name", out.name)
      .req("keywords", out.keywords)
      .read(n);
}

record::Result read_record(const Node& n, FolderRule& out) {
  return Fields("FolderRule").req("path", out.path).opt("category", out.category).read(n);
}

record::Result read_record(const Node& n, ClueRule& out) {
  return Fields("ClueRule").req("token", out.token).opt("category", out.category).read(n);
}

record::Result read_record(const Node& n, Rules& out) {
  return Fields("Rules")
      .def("custom", out.custom, std::vector<Custom>{})
      .def("folders", out.folders, std::vector<FolderRule>{})
      .def("clues", out.clues, std::vector<ClueRule>{})
      .read(n);
}

void to_json(Json& j, const Custom& c) {
  j = Json::object();
  j["id"] = c.id;
  j["name"] = c.name;
  j["keywords"] = c.keywords;
}

void to_json(Json& j, const FolderRule& r) {
  j = Json::object();
  j["path"] = r.path;
  j["category"] = record::opt_json(r.category);
}

void to_json(Json& j, const ClueRule& r) {
  j = Json::object();
  j["token"] = r.token;
  j["category"] = record::opt_json(r.category);
}

void to_json(Json& j, const Rules& r) {
  j = Json::object();
  j["custom"] = r.custom;
  j["folders"] = r.folders;
  j["clues"] = r.clues;
}

}  // namespace zelto_desktop_lib::rules
