/*
 * Converts file operations to and from JSON objects whose "op" member names the kind. Reading
 * finds and checks that tag first, then hands the same object to the reader of that kind, which
 * skips the tag and takes the remaining members. Writing emits the tag and then the members of the
 * held alternative. The position in kTags ties both directions to the order of the Op variant.
 */
#include "zelto_fsops/op.hpp"

#include <zelto_base/path_parts.hpp>

namespace zelto_fsops {

namespace record = zelto_base::record;
using record::Json;
using zelto_base::json::Node;

namespace {

// The order must be that of the variant's alternatives: op_tag indexes this table with op.index(),
// and the switch in read_record counts on the same positions. Swapping two entries would label
// operations with the wrong kind.
constexpr std::array<std::string_view, 3> kTags{"relocate", "rename", "replace_with_link"};

// The variant's members are read after the whole object was taken in, so their errors
// point at the object's end.
record::Result at_end(record::Result r, const Node& object) {
  if (!r) {
    auto e = r.error();
    e.at = object.end;
    return std::unexpected(e);
  }
  return r;
}

record::Result read_relocate(const Node& n, Relocate& out) {
  PathText src;
  PathText dst;
  auto r = record::Fields("Relocate")
               .skip("op")
               .req("mode", out.mode)
               .req("src", src)
               .req("dst", dst)
               .read(n);
  if (!r) return r;
  out.src = std::move(src.bytes);
  out.dst = std::move(dst.bytes);
  return {};
}

record::Result read_rename(const Node& n, Rename& out) {
  PathText src;
  auto r =
      record::Fields("Rename").skip("op").req("src", src).req("new_name", out.new_name).read(n);
  if (!r) return r;
  out.src = std::move(src.bytes);
  return {};
}

record::Result read_replace(const Node& n, ReplaceWithLink& out) {
  PathText src;
  PathText hold;
  PathText target;
  auto r = record::Fields("ReplaceWithLink")
               .skip("op")
               .req("src", src)
               .req("hold", hold)
               .req("target", target)
               .read(n);
  if (!r) return r;
  out.src = std::move(src.bytes);
  out.hold = std::move(hold.bytes);
  out.target = std::move(target.bytes);
  return {};
}

}  // namespace

std::string_view mode_name(Mode m) {
  return record::enum_name(m, kModes);
}

record::Result read_record(const Node& n, Mode& out) {
  return record::read_enum(n, out, kModes, "Mode");
}

void to_json(Json& j, const Mode& m) {
  j = std::string(mode_name(m));
}

std::string_view op_tag(const Op& op) {
  return kTags[op.index()];
}

const Path& source(const Op& op) {
  return std::visit([](const auto& v) -> const Path& { return v.src; }, op);
}

// Works on the path's text alone. When before_name gives nothing, new_name is joined to the whole
// of src.
Path renamed(const Path& src, std::string_view new_name) {
  namespace parts = zelto_base::path_parts;
  const std::string_view text = src.native();
  return Path(parts::join(parts::before_name(text).value_or(text), new_name));
}

record::Result read_record(const Node& n, Op& out) {
  if (n.kind != zelto_base::json::Kind::object) {
    return std::unexpected(record::invalid_type(n, "internally tagged enum Op"));
  }
  const Node* tag = nullptr;
  std::size_t which = 0;
  // The loop goes through all members even after finding the tag, so that a second "op" is refused
  // instead of one of the two silently winning.
  for (const auto& m : n.members) {
    if (m.key != "op") continue;
    if (tag != nullptr) {
      return std::unexpected(record::ReadError{"duplicate field `op`", m.key_end});
    }
    if (m.value.kind != zelto_base::json::Kind::string) {
      return std::unexpected(record::invalid_type(m.value, "variant identifier"));
    }
    tag = &m.value;
    which = 0;
    while (which < kTags.size() && kTags[which] != tag->text) ++which;
    if (which == kTags.size()) {
      return std::unexpected(record::unknown_variant(
          *tag, tag->text, std::vector<std::string_view>(kTags.begin(), kTags.end())));
    }
  }
  if (tag == nullptr) return std::unexpected(record::missing_field(n, "op"));
  switch (which) {
    case 0: {
      // Filled as a local and moved over only on success, so a failed read leaves out as it was.
      Relocate v;
      if (auto r = at_end(read_relocate(n, v), n); !r) return r;
      out = std::move(v);
      break;
    }
    case 1: {
      Rename v;
      if (auto r = at_end(read_rename(n, v), n); !r) return r;
      out = std::move(v);
      break;
    }
    // Only index 2 arrives here, since an unknown tag has already returned; a fourth tag would
    // need its own case above.
    default: {
      ReplaceWithLink v;
      if (auto r = at_end(read_replace(n, v), n); !r) return r;
      out = std::move(v);
      break;
    }
  }
  return {};
}

// The fast reader in journal_scan accepts an operation only with exactly the members written here
// for its kind. Adding one still works, but sends every such line through the slower decode_line
// until plain_op knows it.
std::expected<Json, std::string> write_json(const Op& op) {
  Json j;
  j["op"] = std::string(op_tag(op));
  // Returns false when the path has no JSON text; the && chains below then stop, and the partly
  // filled object is discarded in favour of one common error.
  auto put = [&j](const char* name, const Path& p) -> bool {
    auto text = path_json(p);
    if (!text) return false;
    j[name] = std::move(*text);
    return true;
  };
  bool ok = true;
  if (const auto* r = std::get_if<Relocate>(&op)) {
    j["mode"] = r->mode;
    ok = put("src", r->src) && put("dst", r->dst);
  } else if (const auto* n = std::get_if<Rename>(&op)) {
    ok = put("src", n->src);
    j["new_name"] = n->new_name;
  } else {
    const auto& w = std::get<ReplaceWithLink>(op);
    ok = put("src", w.src) && put("hold", w.hold) && put("target", w.target);
  }
  if (!ok) return std::unexpected(std::string(kInvalidUtf8Path));
  return j;
}

}  // namespace zelto_fsops
