// Formatting one field value for one slot alternative of a naming rule.
#pragma once

#include "zelto_rename/fields.hpp"
#include "zelto_rename/template.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_rename {

// A value the formatter cannot read for its field (a date that does not parse).
struct BadValue {
  std::string field;
  std::string value;  // the raw value, untouched
};

// The pattern's text for the date.
std::string format_date(const DateTime& date, const template_::DatePattern& pattern);

// The cleaned text of `raw` under the piece's format; none when it cleans to nothing.
// "modified", "taken" and "date" without format are written as yyyy-MM-dd.
std::expected<std::optional<std::string>, BadValue> format_value(const template_::Piece& piece,
                                                                 std::string_view raw);

}  // namespace zelto_rename
