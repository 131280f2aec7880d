/*
 * Converts the exchange's posts, pages, queries and replies from JSON and to it. FolderSummary,
 * Post and Page each have one member table, built on first use and shared by reading and writing,
 * so the two directions cannot drift apart. Created and Query are read member by member, NewPost
 * and ClientInfo are written member by member.
 */
#include "zelto_share/api.hpp"

#include <algorithm>

namespace zelto_share::api {

namespace record = zelto_base::record;
using record::def;
using record::Description;
using record::Fields;
using record::Json;
using record::opt;
using record::req;
using zelto_base::json::Node;

namespace {

const Description<FolderSummary>& folder_summary() {
  static const Description<FolderSummary> d{
      "FolderSummary",
      {req("name", &FolderSummary::name), req("file_count", &FolderSummary::file_count),
       req("total_bytes", &FolderSummary::total_bytes),
       def("files", &FolderSummary::files, std::vector<collect::FileMeta>{})}};
  return d;
}

// The members given with def name the value they fall back on, so a post without a note, tags,
// contacts or url gets empty ones.
const Description<Post>& post() {
  static const Description<Post> d{
      "Post",
      {req("id", &Post::id), req("kind", &Post::kind), req("nickname", &Post::nickname),
       req("lang", &Post::lang), req("title", &Post::title),
       def("note", &Post::note, std::string{}),
       def("tags", &Post::tags, std::vector<std::string>{}), opt("category", &Post::category),
       opt("folder", &Post::folder), def("contacts", &Post::contacts, std::vector<Contact>{}),
       req("created_at", &Post::created_at), def("url", &Post::url, std::string{})}};
  return d;
}

const Description<Page>& page() {
  static const Description<Page> d{"Page", {req("items", &Page::items), opt("next", &Page::next)}};
  return d;
}

}  // namespace

// Copies at most kSummaryFiles entries from the front of the list, but takes the count and the
// byte total from the whole folder. With a limit of 3, a folder of 5 files would give 3 entries
// and a file_count of 5, so files.size() must not be used as the count.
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
  return folder_summary().read(n, out);
}

record::Result read_record(const Node& n, Post& out) {
  return post().read(n, out);
}

record::Result read_record(const Node& n, Created& out) {
  return Fields("Created")
      .req("id", out.id)
      .req("delete_token", out.delete_token)
      .req("url", out.url)
      .read(n);
}

record::Result read_record(const Node& n, Page& out) {
  return page().read(n, out);
}

// page falls back on 0, so a query that names no page asks for page 0.
record::Result read_record(const Node& n, Query& out) {
  return Fields("Query")
      .opt("q", out.q)
      .opt("category", out.category)
      .opt("kind", out.kind)
      .opt("lang", out.lang)
      .def("page", out.page, std::uint32_t{0})
      .read(n);
}

// Uses the same table as the reader above, so a name written here is one that reads back to the
// same kind.
void to_json(Json& j, const Kind& k) {
  j = std::string(record::enum_name(k, kKinds));
}

void to_json(Json& j, const FolderSummary& f) {
  folder_summary().write(j, f);
}

void to_json(Json& j, const ClientInfo& c) {
  j = Json::object();
  j["app_version"] = c.app_version;
  j["os"] = c.os;
}

// category and folder are assigned even when they hold nothing, so their keys are part of every
// body.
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
  post().write(j, p);
}

void to_json(Json& j, const Page& p) {
  page().write(j, p);
}

}  // namespace zelto_share::api
