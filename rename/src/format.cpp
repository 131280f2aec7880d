/*
 * Turns the raw value of one field into the text that goes into a new name. A piece's format
 * selects a date pattern, zero-padding or the value as it stands, and the result is then cleaned
 * for use in file names. Callers must tell apart three outcomes: text, no value, and an error for
 * a date that cannot be read.
 */
#include "zelto_rename/format.hpp"

#include "text.hpp"
#include "zelto_rename/sanitize.hpp"

#include <fmt/format.h>

namespace zelto_rename {

namespace {

using template_::DatePattern;
using template_::DateTok;
using template_::Width;

bool is_date_field(std::string_view field) {
  return field == "modified" || field == "taken" || field == "date";
}

// Static because format_value keeps a pointer to it.
const DatePattern& default_pattern() {
  static const DatePattern kPattern = {{DateTok::Kind::yyyy, 0},
                                       {DateTok::Kind::literal, '-'},
                                       {DateTok::Kind::MM, 0},
                                       {DateTok::Kind::literal, '-'},
                                       {DateTok::Kind::dd, 0}};
  return kPattern;
}

// Keeps just the leading digits and never shortens them: at width 2, "3/12" gives "03" and "1234"
// stays. Without leading digits the raw value is returned unpadded.
std::string padded(std::string_view raw, std::uint32_t width) {
  const auto trimmed = text::trim(raw);
  std::size_t run = 0;
  while (run < trimmed.size() && text::is_ascii_digit(static_cast<unsigned char>(trimmed[run]))) {
    ++run;
  }
  if (run == 0) return std::string(raw);
  std::string out(trimmed.substr(0, run));
  if (out.size() < width) out.insert(0, width - out.size(), '0');
  return out;
}

}  // namespace

std::string format_date(const DateTime& d, const DatePattern& pattern) {
  std::string out;
  for (const auto& tok : pattern) {
    switch (tok.kind) {
      case DateTok::Kind::literal:
        text::append(out, tok.ch);
        break;
      case DateTok::Kind::yyyy:
        out += fmt::format("{:04}", d.year);
        break;
      case DateTok::Kind::yy:
        // 2005 gives "05".
        out += fmt::format("{:02}", d.year % 100);
        break;
      case DateTok::Kind::MM:
        out += fmt::format("{:02}", d.month);
        break;
      case DateTok::Kind::dd:
        out += fmt::format("{:02}", d.day);
        break;
      case DateTok::Kind::HH:
        out += fmt::format("{:02}", d.hour);
        break;
      case DateTok::Kind::mm:
        out += fmt::format("{:02}", d.minute);
        break;
      case DateTok::Kind::ss:
        out += fmt::format("{:02}", d.second);
        break;
    }
  }
  return out;
}

std::expected<std::optional<std::string>, BadValue> format_value(const template_::Piece& piece,
                                                                 std::string_view raw) {
  std::string formatted;
  const DatePattern* pattern = std::get_if<DatePattern>(&piece.format);
  // The default applies only without a format: a width on a date field pads its leading digits
  // instead, so "2024-05-01" gives "2024".
  if (pattern == nullptr && std::holds_alternative<std::monostate>(piece.format) &&
      is_date_field(piece.field)) {
    pattern = &default_pattern();
  }
  if (pattern != nullptr) {
    auto date = DateTime::parse(raw);
    if (!date) return std::unexpected(BadValue{piece.field, std::string(raw)});
    formatted = format_date(*date, *pattern);
  } else if (const auto* width = std::get_if<Width>(&piece.format)) {
    formatted = padded(raw, width->digits);
  } else {
    formatted = std::string(raw);
  }
  // Cleaning comes last so that literals from the date pattern are covered too.
  auto cleaned = sanitize::clean_value(formatted);
  // Nothing left is not an error but a missing value.
  if (cleaned.empty()) return std::optional<std::string>{};
  return std::optional<std::string>(std::move(cleaned));
}

}  // namespace zelto_rename
