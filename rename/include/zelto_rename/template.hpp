// Naming rules: the small template language in which new file names are written, for
// example "{subject?} v{ver}.{ver_minor} {status?}.{ext}".
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelto_rename::template_ {

// One element of a date pattern: a literal character or a calendar field.
struct DateTok {
  enum class Kind : std::uint8_t { literal, yyyy, yy, MM, dd, HH, mm, ss };
  Kind kind = Kind::literal;
  char32_t ch = 0;  // literal only

  friend bool operator==(const DateTok&, const DateTok&) = default;
};
using DatePattern = std::vector<DateTok>;  // holds at least one calendar field

struct Width {
  std::uint32_t digits = 1;  // 1 to 20
  friend bool operator==(const Width&, const Width&) = default;
};

// No format, a zero-pad width, or a date pattern.
using Format = std::variant<std::monostate, Width, DatePattern>;

// One alternative of a slot: the field ("ai:<name>" for AI fields) and its format.
struct Piece {
  std::string field;
  Format format;
};

struct Slot {
  std::vector<Piece> pieces;  // at least one, in rule order
  bool optional = false;
};

// Literal text (never empty) or a slot.
using Part = std::variant<std::string, Slot>;

struct TemplateError {
  enum class Kind : std::uint8_t {
    empty,
    unclosed,
    unmatched,
    empty_name,
    bad_name,
    unknown_format,
    ai_needs_name,
    bad_char
  };
  Kind kind = Kind::empty;
  std::uint64_t at = 0;  // 1-based character position; unused by empty and unknown_format
  std::string name;      // bad_name: the name; unknown_format: the field
  std::string format;    // unknown_format
  char32_t ch = 0;       // bad_char

  // The Korean display text, which names the position.
  std::string message() const;
};

struct Template {
  std::string text;  // as given
  std::vector<Part> parts;

  // The rule, or the first fault met reading left to right.
  static std::expected<Template, TemplateError> parse(std::string_view text);

  // Distinct field names of every alternative in order of first use, AI fields as
  // "ai:<name>".
  std::vector<std::string> fields() const;
};

// One alternative read on its own; `at` is the position of the slot's "{".
std::expected<Piece, TemplateError> parse_piece(std::string_view alternative, std::uint64_t at);

// A slot as the read-back of existing names turns it into a placeholder: a number of at
// least `width` digits, or a field's value with the field's format.
struct ReadBackSlot {
  enum class Kind : std::uint8_t { number, field };
  Kind kind = Kind::field;
  std::uint32_t width = 1;  // number
  std::string field;        // field
  Format format;            // field
};

// Whether `text` can stand for the slot when an existing name is read back.
bool read_back_accepts(const ReadBackSlot& slot, std::string_view text);

}  // namespace zelto_rename::template_
