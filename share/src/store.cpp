// The offline board's file: its records and their text.
#include "zelto_share/local.hpp"

namespace zelto_share::api::local {

namespace record = zelto_base::record;
using record::Fields;
using record::Json;
using zelto_base::json::Node;

std::string encode(const Store& store) {
  return record::pretty(Json(store));
}

record::Result read_record(const Node& n, Stored& out) {
  return Fields("Stored")
      .req("post", out.post)
      .req("delete_token", out.delete_token)
      .def("reports", out.reports, std::vector<std::string>{})
      .read(n);
}

record::Result read_record(const Node& n, Store& out) {
  return Fields("Store").req("format", out.format).req("posts", out.posts).read(n);
}

void to_json(Json& j, const Stored& s) {
  j = Json::object();
  j["post"] = s.post;
  j["delete_token"] = s.delete_token;
  j["reports"] = s.reports;
}

void to_json(Json& j, const Store& s) {
  j = Json::object();
  j["format"] = s.format;
  j["posts"] = s.posts;
}

}  // namespace zelto_share::api::local
