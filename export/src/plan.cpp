/*
 * Converts plan records between parsed JSON nodes and C++ values. Plain enums go through shared
 * name tables, and structs go through a description that serves both reading and writing. Action
 * and SkippedFile are handled by hand, because one is an object tagged by its "how" member and the
 * other is a two-element array. Each reader returns an error with a message and a position in the
 * input.
 */
#include "zelto_export/plan.hpp"

namespace zelto_export {

namespace record = zelto_base::record;
using record::Description;
using record::Fields;
using record::Json;
using record::req;
using zelto_base::json::Kind;
using zelto_base::json::Node;

namespace {

// Built on first use, so it does not depend on the initialisation order of other statics. Reader
// and writer share it, which keeps their member names equal.
const Description<PlannedFile>& planned_file() {
  static const Description<PlannedFile> d{
      "PlannedFile",
      {req("path", &PlannedFile::path), req("bytes", &PlannedFile::bytes),
       req("action", &PlannedFile::action)}};
  return d;
}

const Description<Plan>& plan() {
  static const Description<Plan> d{
      "Plan",
      {req("kind", &Plan::kind), req("title", &Plan::title), req("intro", &Plan::intro),
       req("files", &Plan::files), req("skipped", &Plan::skipped),
       req("skipped_more", &Plan::skipped_more)}};
  return d;
}

}  // namespace

record::Result read_record(const Node& n, Target& out) {
  return record::read_enum(n, out, kTargets, "Target");
}

record::Result read_record(const Node& n, Media& out) {
  return record::read_enum(n, out, kMedia, "Media");
}

record::Result read_record(const Node& n, SkipReason& out) {
  return record::read_enum(n, out, kSkipReasons, "SkipReason");
}

record::Result read_record(const Node& n, Action& out) {
  if (n.kind != Kind::object) {
    return std::unexpected(record::invalid_type(n, "internally tagged enum Action"));
  }
  // to_json for Action writes the same two words as literals, so a change here must be made there
  // too.
  static constexpr std::array<std::string_view, 2> kHows{"inline", "upload"};
  const Node* tag = nullptr;
  for (const auto& m : n.members) {
    if (m.key != "how") continue;
    // Members are checked in input order, so an unknown first "how" is reported before a later
    // duplicate.
    if (tag != nullptr)
      return std::unexpected(record::ReadError{"duplicate field `how`", m.key_end});
    if (m.value.kind != Kind::string) {
      return std::unexpected(record::invalid_type(m.value, "variant identifier"));
    }
    if (m.value.text != kHows[0] && m.value.text != kHows[1]) {
      return std::unexpected(record::unknown_variant(
          m.value, m.value.text, std::vector<std::string_view>(kHows.begin(), kHows.end())));
    }
    // Points into n, which has to stay alive while tag is used.
    tag = &m.value;
  }
  if (tag == nullptr) return std::unexpected(record::missing_field(n, "how"));
  if (tag->text == kHows[0]) {
    // Other members are not looked at here, so an inline action that also carries "media" is still
    // accepted.
    out = Inline{};
    return {};
  }
  // Filled as a local, so a failed read leaves out as it was.
  Upload up;
  auto r = Fields("Upload").skip("how").req("media", up.media).req("mime", up.mime).read(n);
  if (!r) {
    // The variant's members are read once the whole object is taken in.
    auto e = r.error();
    e.at = n.end;
    return std::unexpected(e);
  }
  out = std::move(up);
  return {};
}

record::Result read_record(const Node& n, PlannedFile& out) {
  return planned_file().read(n, out);
}

record::Result read_record(const Node& n, SkippedFile& out) {
  constexpr std::string_view kExpected = "a tuple of size 2";
  if (n.kind != Kind::array) return std::unexpected(record::invalid_type(n, kExpected));
  // Elements are read before the length is judged, so a bad first element is reported ahead of a
  // wrong count. On failure out may already hold the path.
  if (!n.items.empty()) {
    if (auto r = record::read_value(n.items[0], out.path); !r) return r;
  }
  if (n.items.size() > 1) {
    if (auto r = record::read_value(n.items[1], out.reason); !r) return r;
  }
  if (n.items.size() < 2) {
    // For a one-element array this gives "invalid length 1, expected a tuple of size 2", placed at
    // the closing bracket.
    return std::unexpected(record::ReadError{
        "invalid length " + std::to_string(n.items.size()) + ", expected " + std::string(kExpected),
        n.end - 1});
  }
  if (n.items.size() > 2) {
    return std::unexpected(record::ReadError{"trailing characters", n.items[1].end + 1});
  }
  return {};
}

record::Result read_record(const Node& n, Plan& out) {
  return plan().read(n, out);
}

void to_json(Json& j, const Target& t) {
  j = std::string(record::enum_name(t, kTargets));
}
void to_json(Json& j, const Media& m) {
  j = std::string(record::enum_name(m, kMedia));
}
void to_json(Json& j, const SkipReason& r) {
  j = std::string(record::enum_name(r, kSkipReasons));
}

void to_json(Json& j, const Action& a) {
  j = Json::object();
  if (const auto* up = std::get_if<Upload>(&a)) {
    j["how"] = "upload";
    j["media"] = up->media;
    j["mime"] = up->mime;
  } else {
    j["how"] = "inline";
  }
}

void to_json(Json& j, const PlannedFile& f) {
  planned_file().write(j, f);
}

void to_json(Json& j, const SkippedFile& s) {
  // An array in the order path, reason, which is the shape read_record for SkippedFile expects.
  j = Json::array({Json(s.path), Json(s.reason)});
}

void to_json(Json& j, const Plan& p) {
  plan().write(j, p);
}

}  // namespace zelto_export
