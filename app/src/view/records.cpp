#include "zelto_desktop_lib/view/records.hpp"

#include "zelto_desktop_lib/view/intern.hpp"

namespace zelto_desktop_lib::view {

namespace record = zelto_base::record;
using record::Fields;
using record::Json;
using zelto_base::json::Node;

record::Result read_record(const Node& n, LooseView& out) {
  return Fields("LooseView").req("files", out.files).req("bytes", out.bytes).read(n);
}

record::Result read_record(const Node& n, FolderView& out) {
  Word state;
  auto r = Fields("FolderView")
               .req("path", out.path)
               .req("name", out.name)
               .req("bytes", out.bytes)
               .req("total_bytes", out.total_bytes)
               .req("files", out.files)
               .opt("newest", out.newest)
               .req("state", state)
               .req("share", out.share)
               .read(n);
  if (r) out.state = state.text;
  return r;
}

record::Result read_record(const Node& n, CategoryView& out) {
  Word id;
  Word hint;
  auto r = Fields("CategoryView")
               .req("id", id)
               .req("bytes", out.bytes)
               .req("folders", out.folders)
               .req("confidence", out.confidence)
               .req("hint", hint)
               .req("chips", out.chips)
               .req("top", out.top)
               .opt("loose", out.loose)
               .read(n);
  if (r) {
    out.id = id.text;
    out.hint = hint.text;
  }
  return r;
}

record::Result read_record(const Node& n, ChildView& out) {
  std::optional<Word> purpose;
  auto r = Fields("ChildView")
               .req("path", out.path)
               .req("name", out.name)
               .req("bytes", out.bytes)
               .opt("purpose", purpose)
               .read(n);
  if (r) {
    out.purpose.reset();
    if (purpose) out.purpose = purpose->text;
  }
  return r;
}

record::Result read_record(const Node& n, ScanView& out) {
  return Fields("ScanView")
      .req("root", out.root)
      .req("total_bytes", out.total_bytes)
      .req("other_bytes", out.other_bytes)
      .req("dirs", out.dirs)
      .req("files", out.files)
      .req("errors", out.errors)
      .req("scanned_at", out.scanned_at)
      .req("categories", out.categories)
      .req("mixed", out.mixed)
      .req("children", out.children)
      .req("fast", out.fast)
      .def("cached", out.cached, false)
      .def("stale", out.stale, false)
      .def("network", out.network, false)
      .opt("updated_at", out.updated_at)
      .def("unknown", out.unknown, false)
      .read(n);
}

void to_json(Json& j, const LooseView& v) {
  j = Json::object();
  j["files"] = v.files;
  j["bytes"] = v.bytes;
}

void to_json(Json& j, const FolderView& v) {
  j = Json::object();
  j["path"] = v.path;
  j["name"] = v.name;
  j["bytes"] = v.bytes;
  j["total_bytes"] = v.total_bytes;
  j["files"] = v.files;
  j["newest"] = record::opt_json(v.newest);
  j["state"] = std::string(v.state);
  j["share"] = record::f32(v.share);
}

void to_json(Json& j, const CategoryView& v) {
  j = Json::object();
  j["id"] = std::string(v.id);
  j["bytes"] = v.bytes;
  j["folders"] = v.folders;
  j["confidence"] = record::f32(v.confidence);
  j["hint"] = std::string(v.hint);
  j["chips"] = v.chips;
  j["top"] = v.top;
  j["loose"] = record::opt_json(v.loose);
}

void to_json(Json& j, const ChildView& v) {
  j = Json::object();
  j["path"] = v.path;
  j["name"] = v.name;
  j["bytes"] = v.bytes;
  j["purpose"] = v.purpose ? Json(std::string(*v.purpose)) : Json(nullptr);
}

void to_json(Json& j, const ScanView& v) {
  j = Json::object();
  j["root"] = v.root;
  j["total_bytes"] = v.total_bytes;
  j["other_bytes"] = v.other_bytes;
  j["dirs"] = v.dirs;
  j["files"] = v.files;
  j["errors"] = v.errors;
  j["scanned_at"] = v.scanned_at;
  j["categories"] = v.categories;
  j["mixed"] = v.mixed;
  j["children"] = v.children;
  j["fast"] = v.fast;
  j["cached"] = v.cached;
  j["stale"] = v.stale;
  j["network"] = v.network;
  j["updated_at"] = record::opt_json(v.updated_at);
  j["unknown"] = v.unknown;
}

}  // namespace zelto_desktop_lib::view
