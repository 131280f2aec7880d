/*
 * Parses the text of a rule into literal parts and "{...}" slots, and judges which texts a slot
 * may take back when a file name is matched against the rule. Parsing runs on decoded characters,
 * so the positions in errors count characters, from 1, and not bytes. A slot is cut at "|" into
 * pieces, and a piece into a name and a format that is empty, a width or a date pattern. The first
 * error ends the parse and travels back as a value, from which message() makes the Korean text.
 */
#include "zelto_rename/template.hpp"

#include "text.hpp"
#include "zelto_rename/sanitize.hpp"
#include "zelto_rename/work.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>

namespace zelto_rename::template_ {

namespace {

using Error = TemplateError;

// The position stays 0 for an error that carries none, such as an empty rule or an unknown format.
std::unexpected<Error> fault(Error::Kind kind, std::uint64_t at = 0, std::string name = {},
                             std::string format = {}, char32_t ch = 0) {
  Error e;
  e.kind = kind;
  e.at = at;
  e.name = std::move(name);
  e.format = std::move(format);
  e.ch = ch;
  return std::unexpected(std::move(e));
}

std::u32string_view trim_chars(std::u32string_view s) {
  while (!s.empty() && text::is_white(s.front())) s.remove_prefix(1);
  while (!s.empty() && text::is_white(s.back())) s.remove_suffix(1);
  return s;
}

// "/" is let through on purpose of the syntax: split_components takes it as the border between
// path components. A backslash is refused.
bool forbidden_in_literal(char32_t c) {
  if (c < 32 || (c >= 127 && c <= 159)) return true;
  constexpr std::u32string_view kForbidden = U"\"*:<>?\\|";
  return kForbidden.find(c) != std::u32string_view::npos;
}

// The empty test has to come first, because front() and begin() + 1 need a character.
bool valid_name(std::u32string_view name) {
  if (name.empty() || !text::is_ascii_letter(name.front())) return false;
  return std::all_of(name.begin() + 1, name.end(), [](char32_t c) {
    return text::is_ascii_letter(c) || text::is_ascii_digit(c) || c == '_';
  });
}

// Case separates month from minute ("MM" and "mm"), and the run must match exactly, so "yyy" and
// "d" are no tokens.
std::optional<DateTok::Kind> date_token(char32_t letter, std::size_t run) {
  struct Known {
    char32_t letter;
    std::size_t run;
    DateTok::Kind kind;
  };
  constexpr std::array<Known, 7> kKnown{{
      {'y', 4, DateTok::Kind::yyyy},
      {'y', 2, DateTok::Kind::yy},
      {'M', 2, DateTok::Kind::MM},
      {'d', 2, DateTok::Kind::dd},
      {'H', 2, DateTok::Kind::HH},
      {'m', 2, DateTok::Kind::mm},
      {'s', 2, DateTok::Kind::ss},
  }};
  for (const auto& k : kKnown) {
    if (k.letter == letter && k.run == run) return k.kind;
  }
  return std::nullopt;
}

// A run of one letter forms a token and any other character is a literal: "yyyy-MM" gives yyyy,
// "-" and MM, and "yyyyMMdd" splits where the letter changes. One unknown run fails the whole
// pattern, as does a pattern without a date field.
std::optional<DatePattern> date_pattern(std::u32string_view f) {
  DatePattern out;
  bool any_field = false;
  for (std::size_t i = 0; i < f.size();) {
    const char32_t c = f[i];
    if (!text::is_ascii_letter(c)) {
      out.push_back({DateTok::Kind::literal, c});
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < f.size() && f[j] == c) ++j;
    auto kind = date_token(c, j - i);
    if (!kind) return std::nullopt;
    out.push_back({*kind, 0});
    any_field = true;
    i = j;
  }
  if (!any_field) return std::nullopt;
  return out;
}

std::optional<Format> read_format(std::u32string_view f) {
  // Handled first because all_of holds for an empty text, which would otherwise be read as a width
  // of 0 and refused.
  if (f.empty()) return Format{};
  if (std::all_of(f.begin(), f.end(), text::is_ascii_digit)) {
    std::uint64_t n = 0;
    for (char32_t c : f) {
      n = n * 10 + (c - '0');
      if (n > 20) return std::nullopt;  // also stops long digit runs before they overflow
    }
    // Leaves widths from 1 to 20; leading zeros do not matter, so "03" is the same as "3".
    if (n == 0) return std::nullopt;
    return Format{Width{static_cast<std::uint32_t>(n)}};
  }
  auto pattern = date_pattern(f);
  if (!pattern) return std::nullopt;
  return Format{std::move(*pattern)};
}

// Only the first colon divides name from format, so "taken:HH:mm" has the name "taken" and the
// format "HH:mm".
std::expected<Piece, Error> piece_of(std::u32string_view alt, std::uint64_t at) {
  alt = trim_chars(alt);
  const auto colon = alt.find(U':');
  const auto name = trim_chars(alt.substr(0, colon));
  const bool has_format = colon != std::u32string_view::npos;
  const auto format = has_format ? trim_chars(alt.substr(colon + 1)) : std::u32string_view{};
  if (name.empty()) return fault(Error::Kind::empty_name, at);
  if (!valid_name(name)) {
    return fault(Error::Kind::bad_name, at, text::utf8(name));
  }
  // Here the text after the colon is a name and skips read_format: "ai:topic" becomes the field
  // "ai:topic" with an empty format.
  if (name == U"ai") {
    if (format.empty()) return fault(Error::Kind::ai_needs_name, at);
    return Piece{"ai:" + text::utf8(format), {}};
  }
  auto read = read_format(format);
  if (!read) {
    return fault(Error::Kind::unknown_format, 0, text::utf8(name), text::utf8(format));
  }
  return Piece{text::utf8(name), std::move(*read)};
}

bool all_digits_at_least(std::string_view s, std::size_t width) {
  return s.size() >= width && text::all_ascii_digits(s);
}

}  // namespace

// In these format strings a doubled brace prints as a single one.
std::string TemplateError::message() const {
  switch (kind) {
    case Kind::empty:
      return "템플릿이 비어 있습니다";
    case Kind::unclosed:
      return fmt::format("{}번째 글자의 '{{' 가 닫히지 않았습니다", at);
    case Kind::unmatched:
      return fmt::format("{}번째 글자의 '}}' 에 짝이 되는 '{{' 가 없습니다", at);
    case Kind::empty_name:
      return fmt::format("{}번째 글자: 필드 이름이 비어 있습니다", at);
    case Kind::bad_name:
      return fmt::format(
          "{}번째 글자: 필드 이름 '{}' 은 영문자로 시작하고 영문자·숫자·밑줄만 쓸 수 있습니다", at,
          name);
    case Kind::unknown_format:
      return fmt::format("필드 '{}' 의 서식 '{}' 을 알 수 없습니다", name, format);
    case Kind::ai_needs_name:
      return fmt::format("{}번째 글자: AI 필드는 {{ai:이름}} 처럼 이름이 있어야 합니다", at);
    case Kind::bad_char: {
      std::string ch_text;
      text::append(ch_text, ch);
      return fmt::format("{}번째 글자 '{}' 는 파일 이름에 쓸 수 없습니다", at, ch_text);
    }
  }
  return {};
}

std::expected<Piece, TemplateError> parse_piece(std::string_view alternative, std::uint64_t at) {
  const auto chars = text::chars(alternative);
  return piece_of(chars, at);
}

std::expected<Template, TemplateError> Template::parse(std::string_view text_in) {
  if (text::trim(text_in).empty()) return fault(Error::Kind::empty);
  const std::u32string s = text::chars(text_in);
  Template out{std::string(text_in), {}};
  std::u32string literal;
  // Gathers a run of literal characters into one part. It must run before a slot is added, to keep
  // the parts in order, and once more at the end for trailing text.
  auto flush = [&] {
    if (!literal.empty()) out.parts.emplace_back(text::utf8(literal));
    literal.clear();
  };
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = s[i];
    const bool doubled = i + 1 < s.size() && s[i + 1] == c;
    // Doubled braces are tested before single ones and stand for one literal brace. In "{a}}" the
    // slot takes the first "}", so the second is left alone and reported as unmatched at 4.
    if ((c == '{' || c == '}') && doubled) {
      literal += c;
      i += 2;
      continue;
    }
    if (c == '}') return fault(Error::Kind::unmatched, i + 1);
    if (c == '{') {
      // Slots do not nest: meeting another "{" before the "}" counts as unclosed, reported at the
      // opening brace.
      const auto close = s.find_first_of(U"{}", i + 1);
      if (close == std::u32string::npos || s[close] == '{') {
        return fault(Error::Kind::unclosed, i + 1);
      }
      flush();
      std::u32string_view content = trim_chars(std::u32string_view(s).substr(i + 1, close - i - 1));
      Slot slot;
      // The "?" belongs to the whole slot and not to its last alternative: "{place | city ?}" is
      // one optional slot with two pieces.
      if (!content.empty() && content.back() == '?') {
        content = trim_chars(content.substr(0, content.size() - 1));
        slot.optional = true;
      }
      for (std::size_t from = 0;;) {
        const auto bar = content.find(U'|', from);
        auto piece = piece_of(
            content.substr(
                from, bar == std::u32string_view::npos ? std::u32string_view::npos : bar - from),
            i + 1);
        // An empty alternative fails here, as in "{}" or "{a|}", so a parsed slot has at least one
        // piece and each piece has a name.
        if (!piece) return std::unexpected(piece.error());
        slot.pieces.push_back(std::move(*piece));
        if (bar == std::u32string_view::npos) break;
        from = bar + 1;
      }
      out.parts.emplace_back(std::move(slot));
      i = close + 1;
      continue;
    }
    if (forbidden_in_literal(c)) return fault(Error::Kind::bad_char, i + 1, {}, {}, c);
    literal += c;
    ++i;
  }
  flush();
  return out;
}

// Names each field once, in order of first appearance; the set only detects repeats.
std::vector<std::string> Template::fields() const {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const auto& part : parts) {
    const auto* slot = std::get_if<Slot>(&part);
    if (slot == nullptr) continue;
    for (const auto& piece : slot->pieces) {
      if (seen.insert(piece.field).second) out.push_back(piece.field);
    }
  }
  return out;
}

// Tells whether a stretch of a file name can be read back as this slot's value. A number needs at
// least the slot's width in digits: with width 3, "007" and "1234" pass and "07" does not.
bool read_back_accepts(const ReadBackSlot& slot, std::string_view value) {
  if (slot.kind == ReadBackSlot::Kind::number) return all_digits_at_least(value, slot.width);
  // A slot with a date pattern accepts no text, so a name in which such a placeholder is present
  // cannot be read back.
  if (std::holds_alternative<DatePattern>(slot.format)) return false;
  if (const auto* width = std::get_if<Width>(&slot.format)) {
    // The floor of one digit keeps an empty text out even for a width of 0.
    if (!all_digits_at_least(value, std::max<std::size_t>(width->digits, 1))) return false;
    return work::value_fits(slot.field, value);
  }
  if (value.empty() || slot.field == "modified" || slot.field == "taken" || slot.field == "date") {
    return false;
  }
  // Text that cleaning would change, such as one with a "?", would not render to itself again.
  if (sanitize::clean_value(value) != value) return false;
  return work::value_fits(slot.field, value);
}

}  // namespace zelto_rename::template_
