// A JSON document that remembers where each value ends, so that record readers can
// report the line and column at which they stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_base::json {

enum class Kind : std::uint8_t {
  null,
  boolean,
  integer,
  unsigned_integer,
  floating,
  string,
  array,
  object
};

struct Member;

// One value of a parsed document. Objects keep every member in document order,
// duplicates included: whether a duplicate is an error is the record reader's call.
struct Node {
  Kind kind = Kind::null;
  bool boolean = false;
  std::uint32_t start = 0;  // arrays and objects: byte offset of the opening bracket
  std::uint32_t end = 0;    // byte offset just past the value
  union {
    std::int64_t integer = 0;        // Kind::integer (negative values)
    std::uint64_t unsigned_integer;  // Kind::unsigned_integer (non-negative values)
    double floating;                 // Kind::floating
  };
  std::string text;             // Kind::string
  std::vector<Node> items;      // Kind::array
  std::vector<Member> members;  // Kind::object

  bool is_object() const { return kind == Kind::object; }
  // The first member with this exact name, or nullptr.
  const Node* find(std::string_view name) const;
  // Moves the first member with this exact name out (a null is left in its place); none
  // when there is no such member. Spares a copy of a large argument.
  std::optional<Node> take(std::string_view name);
};

struct Member {
  std::string key;
  std::size_t key_end = 0;  // byte offset just past the key's closing quote
  Node value;
};

struct Position {
  std::size_t line = 1;
  std::size_t column = 0;
};

// Line and column (bytes consumed on that line) for a byte offset of `text`.
Position position_of(std::string_view text, std::size_t offset);

// " at line L column C" for an offset of `text`.
std::string at_text(std::string_view text, std::size_t offset);

struct ParseError {
  std::string message;  // ends with " at line L column C"
};

// Arrays and objects nested this deep are refused.
inline constexpr int kDepthLimit = 128;

// Parses one whole document; white space around it is allowed, anything else (a NUL byte
// included) fails. Documents of 4 GiB or more are refused. Arrays and objects hold exactly
// their elements, so a large document costs a small multiple of its size.
std::expected<Node, ParseError> parse(std::string_view text);

}  // namespace zelto_base::json
