// The strict record codec: reading records from parsed JSON with exact error texts, and
// writing them in the compact or pretty form.
//
// A record type T supports reading through a free function found by ADL:
//   zelto_base::record::Result read_record(const zelto_base::json::Node&, T&);
// and writing through nlohmann's to_json(nlohmann::ordered_json&, const T&).
#pragma once

#include "zelto_base/json.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zelto_base::record {

using Json = nlohmann::ordered_json;
using json::Node;

struct ReadError {
  std::string message;  // without position
  std::size_t at = 0;   // byte offset where the reader stopped
};

using Result = std::expected<void, ReadError>;

// How a found value is named in "invalid type" texts: string "x", integer `5`, map ...
std::string unexpected_text(const Node& n);
ReadError invalid_type(const Node& n, std::string_view expected);
ReadError invalid_value(const Node& n, std::string_view expected);
ReadError missing_field(const Node& object, std::string_view name);
ReadError unknown_variant(const Node& n, std::string_view word,
                          const std::vector<std::string_view>& variants);

// ---- value readers -----------------------------------------------------------------

Result read_value(const Node& n, std::string& out);
Result read_value(const Node& n, bool& out);
Result read_value(const Node& n, std::uint8_t& out);
Result read_value(const Node& n, std::uint16_t& out);
Result read_value(const Node& n, std::uint32_t& out);
Result read_value(const Node& n, std::uint64_t& out);
Result read_value(const Node& n, std::int32_t& out);
Result read_value(const Node& n, std::int64_t& out);
Result read_value(const Node& n, float& out);
Result read_value(const Node& n, double& out);
Result read_value(const Node& n, Json& out);  // any value, kept as it is

template <class T>
concept RecordType = requires(const Node& n, T& t) {
  { read_record(n, t) } -> std::same_as<Result>;
};

template <RecordType T>
Result read_value(const Node& n, T& out) {
  return read_record(n, out);
}

template <class T>
Result read_value(const Node& n, std::optional<T>& out) {
  if (n.kind == json::Kind::null) {
    out.reset();
    return {};
  }
  T v{};
  if (auto r = read_value(n, v); !r) return r;
  out = std::move(v);
  return {};
}

template <class T>
Result read_value(const Node& n, std::vector<T>& out) {
  if (n.kind != json::Kind::array) return std::unexpected(invalid_type(n, "a sequence"));
  out.clear();
  out.reserve(n.items.size());
  for (const auto& item : n.items) {
    T v{};
    if (auto r = read_value(item, v); !r) return r;
    out.push_back(std::move(v));
  }
  return {};
}

template <class T>
Result read_value(const Node& n, std::map<std::string, T>& out) {
  if (n.kind != json::Kind::object) return std::unexpected(invalid_type(n, "a map"));
  out.clear();
  for (const auto& m : n.members) {
    T v{};
    if (auto r = read_value(m.value, v); !r) return r;
    out.insert_or_assign(m.key, std::move(v));
  }
  return {};
}

// ---- enumerations ------------------------------------------------------------------

template <class E>
struct Variant {
  E value;
  std::string_view name;
};

// Reads a member-less enumeration written as one of its variant names. The object form
// {"name": null}, which some callers send, names the variant by its single member.
template <class E, std::size_t N>
Result read_enum(const Node& n, E& out, const std::array<Variant<E>, N>& variants,
                 std::string_view type_name) {
  const std::string* word = nullptr;
  std::size_t word_end = n.end;
  if (n.kind == json::Kind::string) {
    word = &n.text;
  } else if (n.kind == json::Kind::object && n.members.size() == 1) {
    word = &n.members[0].key;
    word_end = n.members[0].key_end;
  } else {
    return std::unexpected(invalid_type(n, "enum " + std::string(type_name)));
  }
  for (const auto& v : variants) {
    if (v.name == *word) {
      if (n.kind == json::Kind::object && n.members[0].value.kind != json::Kind::null) {
        return std::unexpected(invalid_type(n.members[0].value, "unit variant"));
      }
      out = v.value;
      return {};
    }
  }
  std::vector<std::string_view> names;
  for (const auto& v : variants) names.push_back(v.name);
  auto e = unknown_variant(n, *word, names);
  e.at = word_end;
  return std::unexpected(e);
}

template <class E, std::size_t N>
std::string_view enum_name(E value, const std::array<Variant<E>, N>& variants) {
  for (const auto& v : variants) {
    if (v.value == value) return v.name;
  }
  return {};
}

// ---- records -----------------------------------------------------------------------

// Declares a record's members in declaration order and reads an object into them:
// members in any order, a known member twice is refused, unknown members are skipped,
// missing members are settled in declaration order.
class Fields {
 public:
  explicit Fields(std::string_view type_name) : type_name_(type_name) {}

  template <class T>
  Fields& req(std::string_view name, T& out) {
    slots_.push_back(Slot{name, How::required, reader(out), {}, false});
    return *this;
  }
  template <class T>
  Fields& opt(std::string_view name, std::optional<T>& out) {
    slots_.push_back(Slot{name, How::optional, reader(out), [&out] { out.reset(); }, false});
    return *this;
  }
  // A member that takes `fallback` when it is missing.
  template <class T, class U>
  Fields& def(std::string_view name, T& out, U fallback) {
    slots_.push_back(Slot{name, How::defaulted, reader(out),
                          [&out, f = T(std::move(fallback))] { out = f; }, false});
    return *this;
  }
  // A member that is recognised (so it is not a duplicate-free extra) but not stored,
  // such as the tag of an internally tagged enumeration.
  Fields& skip(std::string_view name) {
    slots_.push_back(Slot{name, How::skipped, [](const Node&) { return Result{}; }, {}, false});
    return *this;
  }

  // A member read by `read` and, when missing, given its value by `settle`; for members
  // whose reading target is not the stored member itself.
  Fields& custom(std::string_view name, bool required, std::function<Result(const Node&)> read,
                 std::function<void()> settle) {
    slots_.push_back(Slot{name, required ? How::required : How::defaulted, std::move(read),
                          std::move(settle), false});
    return *this;
  }

  Result read(const Node& object);

 private:
  enum class How : std::uint8_t { required, optional, defaulted, skipped };
  struct Slot {
    std::string_view name;
    How how;
    std::function<Result(const Node&)> read;
    std::function<void()> settle;
    bool seen;
  };

  template <class T>
  static std::function<Result(const Node&)> reader(T& out) {
    return [&out](const Node& n) { return read_value(n, out); };
  }

  std::string_view type_name_;
  std::vector<Slot> slots_;
};

// ---- described records --------------------------------------------------------------

// A member's value as it is written: 32-bit floats in their shortest form, other floats
// null when not finite, an absent optional as null.
inline Json written(float v);
inline Json written(double v);
template <class T>
Json written(const T& v) {
  return Json(v);
}
template <class T>
Json written(const std::optional<T>& v) {
  if (!v) return nullptr;
  return written(*v);
}

// One member of a record's description: how it is read (through Fields, so that the
// codec's texts and positions hold) and how it is written.
template <class R>
struct Member {
  std::string_view name;
  std::function<void(Fields&, R&)> add;
  std::function<Json(const R&)> value;
  std::function<bool(const R&)> empty;  // for omit_empty
  bool omit = false;

  // Leaves the member out of the written object when it holds nothing (an absent optional,
  // an empty list or text).
  Member omit_empty() && {
    omit = true;
    return std::move(*this);
  }
};

namespace detail {
template <class M>
bool holds_nothing(const M& m) {
  if constexpr (requires { m.has_value(); }) {
    return !m.has_value();
  } else if constexpr (requires { m.empty(); }) {
    return m.empty();
  } else {
    return false;
  }
}
}  // namespace detail

template <class R, class M>
Member<R> req(std::string_view name, M R::*member) {
  return {name, [name, member](Fields& f, R& r) { f.req(name, r.*member); },
          [member](const R& r) { return written(r.*member); },
          [member](const R& r) { return detail::holds_nothing(r.*member); }};
}

template <class R, class M>
Member<R> opt(std::string_view name, std::optional<M> R::*member) {
  return {name, [name, member](Fields& f, R& r) { f.opt(name, r.*member); },
          [member](const R& r) { return written(r.*member); },
          [member](const R& r) { return !(r.*member).has_value(); }};
}

// A member that takes `fallback` when it is missing.
template <class R, class M, class U>
Member<R> def(std::string_view name, M R::*member, U fallback) {
  return {name,
          [name, member, f = M(std::move(fallback))](Fields& fields, R& r) {
            fields.def(name, r.*member, f);
          },
          [member](const R& r) { return written(r.*member); },
          [member](const R& r) { return detail::holds_nothing(r.*member); }};
}

// A member read as W (a reading type that checks its value, such as a word of a known
// vocabulary) and stored as `store(W)`; written as `write(member)`.
template <class W, class R, class M, class Store, class Write>
Member<R> via(std::string_view name, M R::*member, Store store, Write write) {
  return {name,
          [name, member, store](Fields& f, R& r) {
            f.custom(
                name, true,
                [&r, member, store](const Node& n) {
                  W w{};
                  if (auto res = read_value(n, w); !res) return res;
                  r.*member = store(std::move(w));
                  return Result{};
                },
                [] {});
          },
          [member, write](const R& r) { return Json(write(r.*member)); },
          [member](const R& r) { return detail::holds_nothing(r.*member); }};
}

// An optional member read as W when present and not null, stored as `store(W)`; missing or
// null leaves it empty, and it is written as `write(*member)` or null.
template <class W, class R, class M, class Store, class Write>
Member<R> opt_via(std::string_view name, std::optional<M> R::*member, Store store, Write write) {
  return {name,
          [name, member, store](Fields& f, R& r) {
            f.custom(
                name, false,
                [&r, member, store](const Node& n) {
                  std::optional<W> w;
                  if (auto res = read_value(n, w); !res) return res;
                  if (w) {
                    r.*member = store(std::move(*w));
                  } else {
                    (r.*member).reset();
                  }
                  return Result{};
                },
                [&r, member] { (r.*member).reset(); });
          },
          [member, write](const R& r) {
            return (r.*member) ? Json(write(*(r.*member))) : Json(nullptr);
          },
          [member](const R& r) { return !(r.*member).has_value(); }};
}

// A record described once: its type name (for "struct X" texts) and its members in the
// order they are written; reading takes members in any order and settles missing ones in
// this order.
template <class R>
class Description {
 public:
  Description(std::string_view type_name, std::vector<Member<R>> members)
      : type_name_(type_name), members_(std::move(members)) {}

  Result read(const Node& n, R& out) const {
    Fields fields(type_name_);
    for (const auto& m : members_) m.add(fields, out);
    return fields.read(n);
  }

  void write(Json& j, const R& v) const {
    j = Json::object();
    for (const auto& m : members_) {
      if (m.omit && m.empty && m.empty(v)) continue;
      j[std::string(m.name)] = m.value(v);
    }
  }

 private:
  std::string_view type_name_;
  std::vector<Member<R>> members_;
};

// The value of an internally tagged enumeration's tag member, read from anywhere in
// the object.
std::expected<std::string_view, ReadError> read_tag(const Node& object, std::string_view tag,
                                                    std::string_view type_name);

// ---- documents ---------------------------------------------------------------------

// Parses `text` and reads one record of type T from it. The error text carries the
// position at which the reader stopped.
template <class T>
std::expected<T, std::string> decode(std::string_view text) {
  auto doc = json::parse(text);
  if (!doc) return std::unexpected(doc.error().message);
  T value{};
  if (auto r = read_value(*doc, value); !r) {
    return std::unexpected(r.error().message + json::at_text(text, r.error().at));
  }
  return value;
}

// The compact form: no white space between tokens.
std::string compact(const Json& j);
// The pretty form: two-space indent, one blank after each colon.
std::string pretty(const Json& j);

// A 32-bit float as the JSON number whose shortest text reads back as the same float.
Json f32(float v);
// A 64-bit float; not finite values become null.
Json f64(double v);

inline Json written(float v) {
  return f32(v);
}
inline Json written(double v) {
  return f64(v);
}

template <class T>
Json opt_json(const std::optional<T>& v) {
  if (!v) return nullptr;
  return Json(*v);
}

}  // namespace zelto_base::record
