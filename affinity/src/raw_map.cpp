// Reading a map text with toml++ into the unchecked RawMap, with serde-style messages.
#include "zelto_affinity/map.hpp"

#include <toml++/toml.h>

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace zelto_affinity::map {

namespace {

// Message text only; it has to be kept in step with the ids that category::from_id accepts.
constexpr std::string_view kCategoryList =
    "`work`, `game`, `dev`, `music`, `movie`, `video`, `photo`, `cad`, `utility`, `system`";
constexpr std::string_view kHintList = "`link_only`, `move`, `move_and_link`, `copy_verify`";

// Thrown by Reader to leave nested reading at the first error, and caught in read_raw, which
// returns the TomlError inside.
struct Fail {
  TomlError error;
};

std::string join_key(std::string_view parent, std::string_view key) {
  if (parent.empty()) return std::string(key);
  return fmt::format("{}.{}", parent, key);
}

// Calls can be nested: the y value of the third size point is reported as "size.points[2][1]".
std::string index_key(std::string_view parent, std::size_t i) {
  return fmt::format("{}[{}]", parent, i);
}

// How a found value is named in "invalid type" texts.
std::string found_text(const toml::node& n) {
  switch (n.type()) {
    case toml::node_type::string:
      return fmt::format("string \"{}\"", n.as_string()->get());
    case toml::node_type::integer:
      return fmt::format("integer `{}`", n.as_integer()->get());
    case toml::node_type::floating_point: {
      double d = n.as_floating_point()->get();
      // Whole values keep one decimal, so 3.0 is shown as "3.0" and is not mistaken for an
      // integer.
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        return fmt::format("floating point `{:.1f}`", d);
      }
      return fmt::format("floating point `{}`", d);
    }
    case toml::node_type::boolean:
      return fmt::format("boolean `{}`", n.as_boolean()->get());
    case toml::node_type::array:
      return "sequence";
    case toml::node_type::table:
      return "map";
    // Date, time and date-time nodes all end here.
    default:
      return "date";
  }
}

// Walks a parsed table and copies its values into a RawMap. Each getter takes a node with its
// dotted key and either returns the typed value or throws Fail; the key serves only the error
// text. What the names mean, beyond the category and the hint, is left to normalize.
class Reader {
 public:
  [[noreturn]] void fail(const toml::node& at, std::string key, std::string message) const {
    const auto& src = at.source();
    throw Fail{TomlError{std::move(message), std::move(key), src.begin.line, src.begin.column}};
  }

  // The getters below end in this call without a return statement, which is well formed because it
  // never returns.
  [[noreturn]] void invalid_type(const toml::node& n, const std::string& key,
                                 std::string_view expected) const {
    fail(n, key, fmt::format("invalid type: {}, expected {}", found_text(n), expected));
  }

  float number(const toml::node& n, const std::string& key) const {
    if (auto* f = n.as_floating_point()) {
      // nan and inf would turn every share they touch into nan.
      if (!std::isfinite(f->get())) {
        fail(n, key, fmt::format("invalid value: {}, expected a finite f32", found_text(n)));
      }
      return static_cast<float>(f->get());
    }
    // Integers are accepted as well, so a weight may be written as 1 instead of 1.0.
    if (auto* i = n.as_integer()) return static_cast<float>(i->get());
    invalid_type(n, key, "f32");
  }

  std::string string(const toml::node& n, const std::string& key) const {
    if (auto* s = n.as_string()) return s->get();
    invalid_type(n, key, "a string");
  }

  bool boolean(const toml::node& n, const std::string& key) const {
    if (auto* b = n.as_boolean()) return b->get();
    invalid_type(n, key, "a boolean");
  }

  std::uint32_t u32(const toml::node& n, const std::string& key) const {
    auto* i = n.as_integer();
    if (i == nullptr) invalid_type(n, key, "u32");
    std::int64_t v = i->get();
    // TOML integers are signed 64-bit, so the range is checked before narrowing; -1 and 4294967296
    // would otherwise wrap to valid-looking counts.
    if (v < 0 || v > std::numeric_limits<std::uint32_t>::max()) {
      fail(n, key, fmt::format("invalid value: integer `{}`, expected u32", v));
    }
    return static_cast<std::uint32_t>(v);
  }

  const toml::array& array(const toml::node& n, const std::string& key) const {
    if (auto* a = n.as_array()) return *a;
    invalid_type(n, key, "a sequence");
  }

  const toml::table& table(const toml::node& n, const std::string& key,
                           std::string_view expected = "a map") const {
    if (auto* t = n.as_table()) return *t;
    invalid_type(n, key, expected);
  }

  std::vector<std::string> strings(const toml::node& n, const std::string& key) const {
    std::vector<std::string> out;
    const auto& a = array(n, key);
    for (std::size_t i = 0; i < a.size(); ++i) out.push_back(string(a[i], index_key(key, i)));
    return out;
  }

  std::map<std::string, float> numbers(const toml::node& n, const std::string& key) const {
    std::map<std::string, float> out;
    for (const auto& [k, v] : table(n, key)) {
      // Keys are taken as written; normalize lower-cases folder tokens and rejects unknown kind
      // names.
      out.emplace(std::string(k.str()), number(v, join_key(key, k.str())));
    }
    return out;
  }

  // A struct written as a table of its fields or as an array of them in field order.
  template <std::size_t N>
  std::array<const toml::node*, N> fields(const toml::node& n, const std::string& key,
                                          std::string_view struct_name,
                                          const std::array<std::string_view, N>& names) const {
    // The pointers refer into the parsed document and are valid only while it lives. On return
    // none of them is null: the array form has its length checked, and the table form fails on a
    // missing field.
    std::array<const toml::node*, N> out{};
    std::string expected = fmt::format("struct {} with {} elements", struct_name, N);
    if (auto* a = n.as_array()) {
      if (a->size() != N)
        fail(n, key, fmt::format("invalid length {}, expected {}", a->size(), expected));
      // Position decides here: ["*.exe", 0.5] reads the same as { glob = "*.exe", w = 0.5 }.
      for (std::size_t i = 0; i < N; ++i) out[i] = a->get(i);
      return out;
    }
    const auto& t = table(n, key, fmt::format("struct {}", struct_name));
    for (std::size_t i = 0; i < N; ++i) {
      // Only the listed names are looked up, so extra keys in the table form are ignored, while an
      // extra array element is an error.
      out[i] = t.get(names[i]);
      if (out[i] == nullptr) fail(n, key, fmt::format("missing field `{}`", names[i]));
    }
    return out;
  }

  std::pair<float, float> point(const toml::node& n, const std::string& key) const {
    const auto& a = array(n, key);
    if (a.size() != 2) {
      fail(n, key, fmt::format("invalid length {}, expected a tuple of size 2", a.size()));
    }
    return {number(a[0], index_key(key, 0)), number(a[1], index_key(key, 1))};
  }

  // Only category and relocate_hint are required; any other absent key leaves the RawMap member at
  // its default. Unknown top-level keys are ignored because the document is queried by name, not
  // iterated. Reading stops at the first failure, so the order of these blocks decides which of
  // several errors is reported.
  RawMap read(const toml::table& doc) const {
    RawMap raw;
    const toml::node* cat = doc.get("category");
    // There is no node to point at, so the position is that of the whole table and the key is
    // empty.
    if (cat == nullptr) fail(doc, "", "missing field `category`");
    std::string cat_text = string(*cat, "category");
    auto c = category::from_id(cat_text);
    if (!c) {
      fail(*cat, "category",
           fmt::format("unknown variant `{}`, expected one of {}", cat_text, kCategoryList));
    }
    raw.category = *c;

    const toml::node* hint = doc.get("relocate_hint");
    if (hint == nullptr) fail(doc, "", "missing field `relocate_hint`");
    std::string hint_str = string(*hint, "relocate_hint");
    // These strings must agree with hint_text, which does the reverse, and with kHintList.
    if (hint_str == "link_only") {
      raw.relocate_hint = RelocateHint::link_only;
    } else if (hint_str == "move") {
      raw.relocate_hint = RelocateHint::move;
    } else if (hint_str == "move_and_link") {
      raw.relocate_hint = RelocateHint::move_and_link;
    } else if (hint_str == "copy_verify") {
      raw.relocate_hint = RelocateHint::copy_verify;
    } else {
      fail(*hint, "relocate_hint",
           fmt::format("unknown variant `{}`, expected one of {}", hint_str, kHintList));
    }

    if (auto* n = doc.get("bytes_share")) raw.bytes_share = number(*n, "bytes_share");
    if (auto* n = doc.get("min_files")) raw.min_files = u32(*n, "min_files");
    if (auto* n = doc.get("gate_inner")) raw.gate_inner = boolean(*n, "gate_inner");
    if (auto* n = doc.get("anchor_at")) raw.anchor_at = number(*n, "anchor_at");
    if (auto* n = doc.get("no_anchor")) raw.no_anchor = strings(*n, "no_anchor");
    if (auto* n = doc.get("companions")) raw.companions = strings(*n, "companions");
    if (auto* n = doc.get("suppress")) raw.suppress = strings(*n, "suppress");
    if (auto* n = doc.get("paths")) raw.paths = strings(*n, "paths");
    if (auto* n = doc.get("kind")) raw.kind = numbers(*n, "kind");
    if (auto* n = doc.get("dir")) raw.dir = numbers(*n, "dir");
    if (auto* n = doc.get("inner")) {
      const auto& a = array(*n, "inner");
      for (std::size_t i = 0; i < a.size(); ++i) {
        std::string key = index_key("inner", i);
        auto f = fields<2>(a[i], key, "RawInner", {"glob", "w"});
        // Braced initialisers run left to right, so a bad glob is reported before a bad w.
        raw.inner.push_back(
            RawInner{string(*f[0], join_key(key, "glob")), number(*f[1], join_key(key, "w"))});
      }
    }
    // Only the shape is checked here; empty lists and points that do not rise are refused later by
    // normalize.
    if (auto* n = doc.get("size")) {
      auto f = fields<2>(*n, "size", "RawSize", {"kinds", "points"});
      RawSize size;
      size.kinds = strings(*f[0], "size.kinds");
      const auto& pts = array(*f[1], "size.points");
      for (std::size_t i = 0; i < pts.size(); ++i) {
        size.points.push_back(point(pts[i], index_key("size.points", i)));
      }
      raw.size = std::move(size);
    }
    if (auto* n = doc.get("aliases")) {
      for (const auto& [k, v] : table(*n, "aliases")) {
        // Each key holds a list of names; normalize uses the names and ignores the key.
        raw.aliases.emplace(std::string(k.str()), strings(v, join_key("aliases", k.str())));
      }
    }
    return raw;
  }
};

}  // namespace

std::string_view hint_text(RelocateHint h) {
  switch (h) {
    case RelocateHint::link_only:
      return "link_only";
    case RelocateHint::move:
      return "move";
    case RelocateHint::move_and_link:
      return "move_and_link";
    case RelocateHint::copy_verify:
      return "copy_verify";
  }
  // Reached only for a value outside the four enumerators.
  return "move";
}

// Turns both kinds of failure into one TomlError: syntax errors from the parser, which have no
// key, and Fail from Reader. The RawMap owns copies of its strings, so it can outlive both the
// document and the text.
std::expected<RawMap, TomlError> read_raw(std::string_view text) {
  try {
    toml::table doc = toml::parse(text);
    return Reader{}.read(doc);
  } catch (const toml::parse_error& e) {
    const auto& src = e.source();
    return std::unexpected(
        TomlError{std::string(e.description()), "", src.begin.line, src.begin.column});
  } catch (const Fail& f) {
    return std::unexpected(f.error);
  }
}

}  // namespace zelto_affinity::map
