/*
 * Converts the board's types to and from JSON. The read_record() overloads check the shape of
 * incoming values and fill the output, while the to_json() overloads build objects and call one
 * another for nested values, so a Page writes its posts and a Post its contacts and folder.
 * Reading checks form only; lengths and allowed characters are left to the validation step. Names
 * in quotes are the wire format, and renaming one breaks whoever reads it.
 */
#include "zelto_share/post.hpp"

#include "seq.hpp"

namespace zelto_share {

namespace record = zelto_base::record;
using record::Fields;
using record::Json;
using zelto_base::json::Node;

record::Result read_record(const Node& n, Kind& out) {
  return record::read_enum(n, out, kKinds, "Kind");
}

record::Result read_record(const Node& n, Method& out) {
  return record::read_enum(n, out, kMethods, "Method");
}

// A contact without "value" reads as one with an empty string; "method" has to be there.
record::Result read_record(const Node& n, ContactInput& out) {
  return Fields("ContactInput")
      .req("method", out.method)
      .def("value", out.value, std::string{})
      .read(n);
}

record::Result read_record(const Node& n, PostInput& out) {
  // Input may be an object or a plain array of 3 to 8 items. Kind is written out in full because
  // here the short name means the kind of a post.
  if (n.kind == zelto_base::json::Kind::array) {
    // A short array never reaches the later fields, so they are reset first. An array of three
    // sets kind, nickname and title and leaves the rest at their defaults.
    out = PostInput{};
    return detail::read_seq(n, "PostInput", 3, 8, [&out](std::size_t i, const Node& item) {
      // Positions follow the field order of the object form below. The first three are the
      // required ones, matching the minimum of 3, so a new optional field belongs at the end, with
      // the maximum raised.
      switch (i) {
        case 0:
          return record::read_value(item, out.kind);
        case 1:
          return record::read_value(item, out.nickname);
        case 2:
          return record::read_value(item, out.title);
        case 3:
          return record::read_value(item, out.note);
        case 4:
          return record::read_value(item, out.tags);
        case 5:
          return record::read_value(item, out.category);
        case 6:
          return record::read_value(item, out.folder);
        // Index 7, the last one that the limit of 8 permits.
        default:
          return record::read_value(item, out.contacts);
      }
    });
  }
  return Fields("PostInput")
      .req("kind", out.kind)
      .req("nickname", out.nickname)
      .req("title", out.title)
      .def("note", out.note, std::string{})
      .def("tags", out.tags, std::string{})
      .opt("category", out.category)
      .opt("folder", out.folder)
      .def("contacts", out.contacts, std::vector<ContactInput>{})
      .read(n);
}

// Writes the name from the same table that read_record() uses, so a written kind reads back as
// itself.
void to_json(Json& j, const Kind& k) {
  j = std::string(record::enum_name(k, kKinds));
}
void to_json(Json& j, const Method& m) {
  j = std::string(record::enum_name(m, kMethods));
}

void to_json(Json& j, const Contact& c) {
  j = Json::object();
  j["method"] = c.method;
  j["value"] = c.value;
}

void to_json(Json& j, const FolderSummary& f) {
  j = Json::object();
  j["name"] = f.name;
  j["file_count"] = f.file_count;
  j["total_bytes"] = f.total_bytes;
  j["files"] = f.files;
}

// Optional fields go through opt_json(), so the keys "category" and "folder" are assigned whether
// or not there is a value.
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
  // The number of the following page, for the caller to pass back in its next query; unset on the
  // last page.
  j["next"] = record::opt_json(p.next);
}

void to_json(Json& j, const ContactInput& c) {
  j = Json::object();
  j["method"] = c.method;
  j["value"] = c.value;
}

// Writes the object form only, even if the input came in as an array.
void to_json(Json& j, const PostInput& p) {
  j = Json::object();
  j["kind"] = p.kind;
  j["nickname"] = p.nickname;
  j["title"] = p.title;
  j["note"] = p.note;
  j["tags"] = p.tags;
  j["category"] = record::opt_json(p.category);
  j["folder"] = record::opt_json(p.folder);
  j["contacts"] = p.contacts;
}

void to_json(Json& j, const Posted& p) {
  j = Json::object();
  j["id"] = p.id;
  j["url"] = p.url;
  j["kept"] = p.kept;
}

}  // namespace zelto_share
