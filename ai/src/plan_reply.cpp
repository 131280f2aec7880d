/*
 * Finds the JSON object in a model's free-form reply and turns it into a file plan, a generic JSON
 * value or a refusal reason. extract_plan parses the text and hands it to read_plan, which reads
 * the operations through OpForm in array or object form. Reading says nothing about where the
 * paths lead, so validate_plan has to check a plan against the allowed roots before it is used.
 * reply_json serves replies of other shapes, and declined_code reads one refusal word from either
 * JSON type.
 */
#include "zelto_ai/plan_reply.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_base/record.hpp>
#include <zelto_base/text.hpp>

#include <algorithm>

namespace zelto_ai {

namespace {

namespace record = zelto_base::record;
using zelto_base::json::Kind;
using zelto_base::json::Node;
using zelto_fsops::Mode;
using zelto_fsops::Op;
using zelto_fsops::Path;
using zelto_fsops::PathText;

// Errors carry no text here: any failure is NoPlan.
record::Result failed(const Node& n) {
  return std::unexpected(record::ReadError{{}, n.end});
}

// A mode as its name, or as an object whose single member names it and holds null or {}.
struct ModeForm {
  Mode mode = Mode::Move;
};

// Every accepted shape comes down to one word, which must equal a name in kModes exactly. `out` is
// unchanged on failure.
record::Result read_record(const Node& n, ModeForm& out) {
  const std::string* word = nullptr;
  if (n.kind == Kind::string) {
    word = &n.text;
  } else if (n.kind == Kind::object && n.members.size() == 1) {
    const Node& v = n.members[0].value;
    if (v.kind != Kind::null && !(v.kind == Kind::object && v.members.empty())) return failed(n);
    word = &n.members[0].key;
  } else {
    return failed(n);
  }
  for (const auto& m : zelto_fsops::kModes) {
    if (m.name == *word) {
      out.mode = m.value;
      return {};
    }
  }
  return failed(n);
}

bool text_item(const Node& n, std::string& out) {
  if (n.kind != Kind::string) return false;
  out = n.text;
  return true;
}

// ["relocate", mode, src, dst], ["rename", src, new_name], ["replace_with_link", src, hold,
// target]: the tag, then the members in order, exactly that many.
record::Result read_op_array(const Node& n, Op& out) {
  const auto& it = n.items;
  if (it.empty() || it[0].kind != Kind::string) return failed(n);
  const std::string& tag = it[0].text;
  std::string a;
  std::string b;
  std::string c;
  // The size counts the tag itself: relocate has the tag, mode, source and destination. A known
  // tag with another count falls through to the failure at the end.
  if (tag == "relocate" && it.size() == 4) {
    ModeForm mode;
    if (!read_record(it[1], mode) || !text_item(it[2], a) || !text_item(it[3], b)) return failed(n);
    out = zelto_fsops::Relocate{mode.mode, Path(a), Path(b)};
    return {};
  }
  if (tag == "rename" && it.size() == 3) {
    if (!text_item(it[1], a) || !text_item(it[2], b)) return failed(n);
    out = zelto_fsops::Rename{Path(a), b};
    return {};
  }
  if (tag == "replace_with_link" && it.size() == 4) {
    if (!text_item(it[1], a) || !text_item(it[2], b) || !text_item(it[3], c)) return failed(n);
    out = zelto_fsops::ReplaceWithLink{Path(a), Path(b), Path(c)};
    return {};
  }
  return failed(n);
}

// The "op" member is read first because it decides which fields are required; the field readers
// then skip it.
record::Result read_op_object(const Node& n, Op& out) {
  auto tag = record::read_tag(n, "op", "Op");
  if (!tag) return std::unexpected(tag.error());
  PathText src;
  PathText dst;
  PathText hold;
  if (*tag == "relocate") {
    ModeForm mode;
    auto r = record::Fields("Relocate")
                 .skip("op")
                 .req("mode", mode)
                 .req("src", src)
                 .req("dst", dst)
                 .read(n);
    if (!r) return r;
    out = zelto_fsops::Relocate{mode.mode, Path(src.bytes), Path(dst.bytes)};
    return {};
  }
  if (*tag == "rename") {
    std::string new_name;
    auto r = record::Fields("Rename").skip("op").req("src", src).req("new_name", new_name).read(n);
    if (!r) return r;
    out = zelto_fsops::Rename{Path(src.bytes), std::move(new_name)};
    return {};
  }
  if (*tag == "replace_with_link") {
    // "target" is read into the local `dst`. The link operation takes source, hold and target in
    // that order, as in the array form.
    auto r = record::Fields("ReplaceWithLink")
                 .skip("op")
                 .req("src", src)
                 .req("hold", hold)
                 .req("target", dst)
                 .read(n);
    if (!r) return r;
    out = zelto_fsops::ReplaceWithLink{Path(src.bytes), Path(hold.bytes), Path(dst.bytes)};
    return {};
  }
  return failed(n);
}

// A type of its own, so that the read_record below, which accepts both forms, reads the elements
// of a plan's operation list.
struct OpForm {
  Op op;
};

record::Result read_record(const Node& n, OpForm& out) {
  if (n.kind == Kind::array) return read_op_array(n, out.op);
  if (n.kind == Kind::object) return read_op_object(n, out.op);
  return failed(n);
}

// The array form needs all three items, while the object form may leave out the summary. On
// failure `out` can be partly filled; extract_plan discards it then.
record::Result read_plan(const Node& n, zelto_fsops::Plan& out) {
  std::vector<OpForm> ops;
  if (n.kind == Kind::array) {
    // [plan_id, summary, ops]
    if (n.items.size() != 3 || !text_item(n.items[0], out.plan_id) ||
        !text_item(n.items[1], out.summary)) {
      return failed(n);
    }
    if (auto r = record::read_value(n.items[2], ops); !r) return r;
  } else {
    auto r = record::Fields("Plan")
                 .req("plan_id", out.plan_id)
                 .def("summary", out.summary, std::string{})
                 .req("ops", ops)
                 .read(n);
    if (!r) return r;
  }
  out.ops.clear();
  for (auto& o : ops) out.ops.push_back(std::move(o.op));
  return {};
}

// Compares whole components between "/"s: "/a/../b" and "/a/.." match, "/a/..b" does not.
bool has_dot_dot(const std::string& path) {
  std::size_t i = 0;
  while (i <= path.size()) {
    const std::size_t slash = std::min(path.find('/', i), path.size());
    if (path.compare(i, slash - i, "..") == 0 && slash - i == 2) return true;
    i = slash + 1;
  }
  return false;
}

// A path with ".." is turned down before the roots are looked at, so "/data/../etc" is not inside
// "/data". Empty roots are ignored, and with no roots nothing is inside.
bool inside(const std::string& path, const std::vector<std::filesystem::path>& roots) {
  if (has_dot_dot(path)) return false;
  return std::any_of(roots.begin(), roots.end(), [&](const std::filesystem::path& root) {
    return !root.empty() && zelto_base::path_text::under(path, root.native());
  });
}

// Evens out the spelling before the exact lookup: " Not-Found " becomes "not_found" and gives
// NotFound. Only ASCII letters are lowered; an unknown word gives none.
std::optional<refusal::Reason> reason_of(std::string_view raw) {
  std::string word(zelto_base::text::trim_white_space(raw));
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == ' ' || c == '-') c = '_';
  }
  for (const auto& r : refusal::kReasons) {
    if (r.name == word) return r.value;
  }
  return std::nullopt;
}

}  // namespace

// Takes everything from the first "{" to the last "}", so prose or a code fence around the object
// does no harm. A stray brace in that prose widens the slice and can make the parse fail. Every
// failure is the same NoPlan.
std::expected<zelto_fsops::Plan, AiError> extract_plan(std::string_view text) {
  const auto first = text.find('{');
  const auto last = text.rfind('}');
  if (first == std::string_view::npos || last == std::string_view::npos || first >= last) {
    return std::unexpected(AiError::no_plan());
  }
  auto doc = zelto_base::json::parse(text.substr(first, last - first + 1));
  if (!doc) return std::unexpected(AiError::no_plan());
  zelto_fsops::Plan plan;
  if (!read_plan(*doc, plan)) return std::unexpected(AiError::no_plan());
  return plan;
}

// Stops at the first operation that breaks a rule and reports its path. A plan without operations
// passes.
std::expected<void, AiError> validate_plan(const zelto_fsops::Plan& plan,
                                           const std::vector<std::filesystem::path>& roots) {
  for (const auto& op : plan.ops) {
    // Replacing with a link is turned down wherever its paths lie; the error names the source.
    if (const auto* w = std::get_if<zelto_fsops::ReplaceWithLink>(&op)) {
      return std::unexpected(AiError::plan_outside(w->src.native()));
    }
    if (const auto* r = std::get_if<zelto_fsops::Relocate>(&op)) {
      // Both ends must lie inside, though not necessarily under the same root.
      for (const auto* p : {&r->src, &r->dst}) {
        if (!inside(p->native(), roots)) return std::unexpected(AiError::plan_outside(p->native()));
      }
    }
    if (const auto* n = std::get_if<zelto_fsops::Rename>(&op)) {
      // A new name that is no plain name is the check's invalid_name, which the user
      // can act on; it never reaches the disk.
      if (!inside(n->src.native(), roots)) {
        return std::unexpected(AiError::plan_outside(n->src.native()));
      }
    }
  }
  return {};
}

// Cuts the text as extract_plan does. The slice starts with "{", so a value that parses is an
// object; bad syntax gives none instead of an exception.
std::optional<nlohmann::json> reply_json(std::string_view text) {
  const auto first = text.find('{');
  const auto last = text.rfind('}');
  if (first == std::string_view::npos || last == std::string_view::npos || last < first) {
    return std::nullopt;
  }
  auto doc = nlohmann::json::parse(text.substr(first, last - first + 1), nullptr, false);
  if (doc.is_discarded()) return std::nullopt;
  return doc;
}

// Anything but a text gives none. Both overloads go through reason_of, so the two JSON types
// accept the same spellings.
std::optional<refusal::Reason> declined_code(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  return reason_of(value.get_ref<const std::string&>());
}

std::optional<refusal::Reason> declined_code(const zelto_base::json::Node& value) {
  if (value.kind != Kind::string) return std::nullopt;
  return reason_of(value.text);
}

}  // namespace zelto_ai
