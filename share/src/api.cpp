#include "zelto_share/api.hpp"

#include <algorithm>

namespace zelto_share::api {

namespace record = zelto_base::record;
using record::Fields;
using record::Json;
using zelto_base::json::Node;

FolderSummary FolderSummary::from(const collect::FolderMeta& folder) {
  FolderSummary s;
  s.name = folder.name;
  const auto n = std::min(folder.files.size(), kSummaryFiles);
  s.files.assign(folder.files.begin(), folder.files.begin() + static_cast<std::ptrdiff_t>(n));
  s.file_count = folder.file_count;
  s.total_bytes = folder.total_bytes;
  return s;
}

record::Result read_record(const Node& n, Kind& out) {
  return record::read_enum(n, out, kKinds, "Kind");
}

record::Result read_record(const Node& n, FolderSummary& out) {
  return Fields("FolderSummary")
      .req("name", out.name)
      .req("file_count", out.file_count)
      .req("total_bytes", out.total_bytes)
      .def("files", out.files, std::vector<collect::FileMeta>{})
      .read(n);
}

record::Result read_record(const Node& n, Post& out) {
  return Fields("Post")
      .req("id", out.id)
      .req("kind", out.kind)
      .req("nickname", out.nickname)
      .req("lang", out.lang)
      .req("title", out.title)
      .def("note", out.note, std::string{})
      .def("tags", out.tags, std::vector<std::string>{})
      .opt("category", out.category)
      .opt("folder", out.folder)
      .def("contacts", out.contacts, std::vector<Contact>{})
      .req("created_at", out.created_at)
      .def("url", out.url, std::string{})
      .read(n);
}

record::Result read_record(const Node& n, Created& out) {
  return Fields("Created")
      .req("id", out.id)
      .req("delete_token", out.delete_token)
      .req("url", out.url)
      .read(n);
}

record::Result read_record(const Node& n, Page& out) {
  return Fields("Page").req("items", out.items).opt("next", out.next).read(n);
}

record::Result read_record(const Node& n, Query& out) {
  return Fields("Query")
      .opt("q", out.q)
      .opt("category", out.category)
      .opt("kind", out.kind)
      .opt("lang", out.lang)
      .def("page", out.page, std::uint32_t{0})
      .read(n);
}

void to_json(Json& j, const Kind& k) {
  j = std::string(record::enum_name(k, kKinds));
}

void to_json(Json& j, const FolderSummary& f) {
  j = Json::object();
  j["name"] = f.name;
  j["file_count"] = f.file_count;
  j["total_bytes"] = f.total_bytes;
  j["files"] = f.files;
}

void to_json(Json& j, const ClientInfo& c) {
  j = Json::object();
  j["app_version"] = c.app_version;
  j["os"] = c.os;
}

void to_json(Json& j, const NewPost& p) {
  j = Json::object();
  j["kind"] = p.kind;
  j["nickname"] = p.nickname;
  j["lang"] = p.lang;
  j["title"] = p.title;
  j["note"] = p.note;
  j["tags"] = p.tags;
  j["category"] = record::opt_json(p.category);
  j["folder"] = record::opt_json(p.folder);
  j["contacts"] = p.contacts;
  j["client"] = p.client;
}

void to_json(Json& j, const Post& p) {
  j = Json::object();
  j["id"] = p.id;
  j["kind"] = p.kind;
  j["nickname"] = p.nickname;
  j["lang"] = p.lang;
  j["title"] = p.title;
  j["note"] = p.note;
  j["tags"] = p.tags;
  j["category"] = record::opt_json(p.category);
  j["folder"] = record::opt_json(p.folder);
  j["contacts"] = p.contacts;
  j["created_at"] = p.created_at;
  j["url"] = p.url;
}

void to_json(Json& j, const Page& p) {
  j = Json::object();
  j["items"] = p.items;
  j["next"] = record::opt_json(p.next);
}

}  // namespace zelto_share::api
