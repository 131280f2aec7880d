/*
 * Reads typed values out of parsed JSON nodes and turns JSON values back into text. Each
 * read_value overload either fills its out parameter or returns a ReadError holding a message and
 * a text offset. Fields::read matches an object's members to its slots, runs each slot's reader,
 * then deals with the slots that had no member. The error builders choose the wording and the
 * offset, so readers that fail for the same reason report it alike.
 */
#include "zelto_base/record.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zelto_base::record {

namespace {

std::string float_text(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, end);
  // A whole number such as 1.0 comes out of to_chars as "1" and gets ".0", so that a message shows
  // it as floating point. The "n" in the search leaves "inf" and "nan" as they are.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

std::string escaped(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // Only quotes and backslashes are escaped; control characters go into the message unchanged.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

std::string unexpected_text(const Node& n) {
  switch (n.kind) {
    case json::Kind::null:
      return "null";
    case json::Kind::boolean:
      return n.boolean ? "boolean `true`" : "boolean `false`";
    case json::Kind::integer:
      return "integer `" + std::to_string(n.integer) + "`";
    case json::Kind::unsigned_integer:
      return "integer `" + std::to_string(n.unsigned_integer) + "`";
    case json::Kind::floating:
      return "floating point `" + float_text(n.floating) + "`";
    case json::Kind::string:
      return "string " + escaped(n.text);
    case json::Kind::array:
      return "sequence";
    case json::Kind::object:
      return "map";
  }
  return "value";
}

namespace {
// The reader stops after a scalar, but in front of an array or object it did not expect.
std::size_t stop_of(const Node& n) {
  // For a container, start is the offset of its opening bracket; for a scalar, end is just past
  // its last character.
  return (n.kind == json::Kind::array || n.kind == json::Kind::object) ? n.start : n.end;
}
}  // namespace

ReadError invalid_type(const Node& n, std::string_view expected) {
  return {"invalid type: " + unexpected_text(n) + ", expected " + std::string(expected),
          stop_of(n)};
}

ReadError invalid_value(const Node& n, std::string_view expected) {
  return {"invalid value: " + unexpected_text(n) + ", expected " + std::string(expected),
          stop_of(n)};
}

ReadError missing_field(const Node& object, std::string_view name) {
  // That a field is missing is known only once the object has closed, so the error points at its
  // end.
  return {"missing field `" + std::string(name) + "`", object.end};
}

// The node supplies only the position; the word shown comes from the caller.
ReadError unknown_variant(const Node& n, std::string_view word,
                          const std::vector<std::string_view>& variants) {
  std::string msg = "unknown variant `" + std::string(word) + "`, ";
  if (variants.empty()) {
    msg += "there are no variants";
  } else if (variants.size() == 1) {
    msg += "expected `" + std::string(variants[0]) + "`";
  } else if (variants.size() == 2) {
    msg += "expected `" + std::string(variants[0]) + "` or `" + std::string(variants[1]) + "`";
  } else {
    msg += "expected one of ";
    for (std::size_t i = 0; i < variants.size(); ++i) {
      if (i) msg += ", ";
      msg += "`" + std::string(variants[i]) + "`";
    }
  }
  return {msg, n.end};
}

Result read_value(const Node& n, std::string& out) {
  if (n.kind != json::Kind::string) return std::unexpected(invalid_type(n, "a string"));
  out = n.text;
  return {};
}

Result read_value(const Node& n, bool& out) {
  if (n.kind != json::Kind::boolean) return std::unexpected(invalid_type(n, "a boolean"));
  out = n.boolean;
  return {};
}

namespace {

template <class T>
Result read_integer(const Node& n, T& out, std::string_view name) {
  if (n.kind == json::Kind::unsigned_integer) {
    // For u8, 255 passes and 256 is an invalid value, not an invalid type. The maximum of T is
    // never negative, so widening it to 64 bits keeps its value.
    if (n.unsigned_integer > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return std::unexpected(invalid_value(n, name));
    }
    out = static_cast<T>(n.unsigned_integer);
    return {};
  }
  // Parsed nodes of this kind are negative, so an unsigned target must refuse them and a signed
  // one needs only the lower bound checked.
  if (n.kind == json::Kind::integer) {
    if constexpr (std::is_unsigned_v<T>) {
      return std::unexpected(invalid_value(n, name));
    } else {
      if (n.integer < static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
        return std::unexpected(invalid_value(n, name));
      }
      out = static_cast<T>(n.integer);
      return {};
    }
  }
  return std::unexpected(invalid_type(n, name));
}

template <class T>
Result read_float(const Node& n, T& out, std::string_view name) {
  // Integers are accepted too, so 3 reads as 3.0. Large ones may lose digits: 9007199254740993
  // becomes 9007199254740992 as a double.
  switch (n.kind) {
    case json::Kind::floating:
      out = static_cast<T>(n.floating);
      return {};
    case json::Kind::integer:
      out = static_cast<T>(n.integer);
      return {};
    case json::Kind::unsigned_integer:
      out = static_cast<T>(n.unsigned_integer);
      return {};
    default:
      return std::unexpected(invalid_type(n, name));
  }
}

}  // namespace

Result read_value(const Node& n, std::uint8_t& out) {
  return read_integer(n, out, "u8");
}
Result read_value(const Node& n, std::uint16_t& out) {
  return read_integer(n, out, "u16");
}
Result read_value(const Node& n, std::uint32_t& out) {
  return read_integer(n, out, "u32");
}
Result read_value(const Node& n, std::uint64_t& out) {
  return read_integer(n, out, "u64");
}
Result read_value(const Node& n, std::int32_t& out) {
  return read_integer(n, out, "i32");
}
Result read_value(const Node& n, std::int64_t& out) {
  return read_integer(n, out, "i64");
}
Result read_value(const Node& n, float& out) {
  return read_float(n, out, "f32");
}
Result read_value(const Node& n, double& out) {
  return read_float(n, out, "f64");
}

// Copies the node tree by recursion. Every kind has a counterpart, so the read cannot fail and the
// nested results are dropped.
Result read_value(const Node& n, Json& out) {
  switch (n.kind) {
    case json::Kind::null:
      out = nullptr;
      break;
    case json::Kind::boolean:
      out = n.boolean;
      break;
    case json::Kind::integer:
      out = n.integer;
      break;
    case json::Kind::unsigned_integer:
      out = n.unsigned_integer;
      break;
    case json::Kind::floating:
      out = n.floating;
      break;
    case json::Kind::string:
      out = n.text;
      break;
    case json::Kind::array: {
      out = Json::array();
      for (const auto& item : n.items) {
        Json v;
        (void)read_value(item, v);
        out.push_back(std::move(v));
      }
      break;
    }
    case json::Kind::object: {
      out = Json::object();
      for (const auto& m : n.members) {
        Json v;
        (void)read_value(m.value, v);
        // A repeated key keeps its last value here, whereas Node::find returns the first.
        out[m.key] = std::move(v);
      }
      break;
    }
  }
  return {};
}

// Stops at the first error, and slots read before it keep what they were given. Nothing here
// clears the seen marks, so one Fields object serves for one read.
Result Fields::read(const Node& object) {
  if (object.kind != json::Kind::object) {
    return std::unexpected(invalid_type(object, "struct " + std::string(type_name_)));
  }
  for (const auto& m : object.members) {
    Slot* slot = nullptr;
    for (auto& s : slots_) {
      if (s.name == m.key) {
        slot = &s;
        break;
      }
    }
    // Members without a slot are ignored, even when repeated.
    if (slot == nullptr) continue;
    // Checked before the value is read, so a second copy is reported as a duplicate even if its
    // value is also of the wrong type.
    if (slot->seen) {
      return std::unexpected(ReadError{"duplicate field `" + m.key + "`", m.key_end});
    }
    slot->seen = true;
    if (auto r = slot->read(m.value); !r) return r;
  }
  // Runs only after all present members were read, so a bad value is reported ahead of a missing
  // field. Among missing required fields, the first in slot order is named.
  for (auto& s : slots_) {
    if (s.seen) continue;
    switch (s.how) {
      case How::required:
        return std::unexpected(missing_field(object, s.name));
      case How::optional:
      case How::defaulted:
        s.settle();
        break;
      case How::skipped:
        break;
    }
  }
  return {};
}

// The returned view points into the tag node's text, so the object must outlive it and stay
// unchanged meanwhile.
std::expected<std::string_view, ReadError> read_tag(const Node& object, std::string_view tag,
                                                    std::string_view type_name) {
  if (object.kind != json::Kind::object) {
    return std::unexpected(
        invalid_type(object, "internally tagged enum " + std::string(type_name)));
  }
  const Node* t = object.find(tag);
  if (t == nullptr) return std::unexpected(missing_field(object, tag));
  if (t->kind != json::Kind::string) return std::unexpected(invalid_type(*t, "a string"));
  return std::string_view(t->text);
}

std::string compact(const Json& j) {
  // An indent of -1 puts everything on one line. The replace handler turns invalid UTF-8 into
  // U+FFFD, where the library's default would throw.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string pretty(const Json& j) {
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Json f32(float v) {
  // JSON has no infinity or NaN, so null stands in for them.
  if (!std::isfinite(v)) return nullptr;
  char buf[32];
  // Goes through the shortest text that identifies the float: 0.1f becomes "0.1" and then the
  // double 0.1, while widening it directly would print 0.10000000149011612. to_chars writes no
  // terminator, so one is added for strtod; the shortest text of a float leaves room for it.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  *end = '\0';
  return Json(std::strtod(buf, nullptr));
}

Json f64(double v) {
  if (!std::isfinite(v)) return nullptr;
  return Json(v);
}

}  // namespace zelto_base::record
