/*
 * Translates the export records to and from JSON. Saved uses one field description for both
 * directions, so reading and writing cannot drift apart. SendInput is handled by hand because its
 * root path needs its own encoding, and Status is only written here.
 */
#include "zelto_desktop_lib/export/records.hpp"

namespace zelto_desktop_lib::export_ {

namespace record = zelto_base::record;
using record::Description;
using record::Fields;
using record::Json;
using record::opt;
using zelto_base::json::Node;

namespace {

// Built on first use and shared by later calls. Both fields are optional, so an empty object is a
// valid Saved.
const Description<Saved>& saved() {
  static const Description<Saved> d{
      "Saved",
      {opt("notion_parent", &Saved::notion_parent), opt("miro_board", &Saved::miro_board)}};
  return d;
}

}  // namespace

record::Result read_record(const Node& n, SendInput& out) {
  zelto_fsops::PathText root;
  auto r =
      Fields("SendInput").req("root", root).req("plan", out.plan).opt("place", out.place).read(n);
  // The path is read into a PathText first and handed to out only once the whole record has been
  // read without error.
  if (r) out.root = std::move(root.bytes);
  return r;
}

record::Result read_record(const Node& n, Saved& out) {
  return saved().read(n, out);
}

// Returns an error, unlike the to_json functions, because a path may have no JSON form.
std::expected<Json, std::string> write_json(const SendInput& in) {
  auto root = zelto_fsops::path_json(in.root);
  if (!root) return std::unexpected(root.error());
  Json j;
  j["root"] = std::move(*root);
  j["plan"] = in.plan;
  j["place"] = record::opt_json(in.place);
  return j;
}

void to_json(Json& j, const Saved& s) {
  saved().write(j, s);
}

void to_json(Json& j, const Status& s) {
  j = Json::object();
  j["notion_token"] = s.notion_token;
  j["miro_token"] = s.miro_token;
  j["notion_parent"] = record::opt_json(s.notion_parent);
  j["miro_board"] = record::opt_json(s.miro_board);
}

}  // namespace zelto_desktop_lib::export_
