/*
 * Checks and derives the values of the work naming fields. value_fits holds the shape rule for a
 * given field, built from small tests on ASCII digits, codes and Unicode characters.
 * version_fields and set_iso_project go the other way: they split or normalise raw text and store
 * the resulting group of fields, leaving Fields untouched when the text is unusable.
 */
#include "zelto_rename/work.hpp"

#include "text.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

namespace zelto_rename::work {

namespace {

constexpr std::array<std::string_view, 18> kWorkFields = {
    "jd",        "ver",       "topic",     "jd_ac",      "jd_id",       "status",
    "number",    "subject",   "ver_tag",   "doctype",    "initials",    "iso_role",
    "ver_minor", "type_code", "iso_level", "iso_volume", "iso_project", "iso_originator"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// all_ascii_digits accepts empty text, so it is the lower bound that refuses it.
bool digits(std::string_view s, std::size_t least, std::size_t most) {
  return s.size() >= least && s.size() <= most && text::all_ascii_digits(s);
}

bool edge_char(char32_t c) {
  constexpr std::u32string_view kEdges = U"+,-._\u00B7~";
  return text::is_white(c) || kEdges.find(c) != std::u32string_view::npos;
}

bool subject_shape(std::string_view s) {
  const auto chars = text::chars(s);
  return !chars.empty() && !edge_char(chars.front()) && !edge_char(chars.back());
}

bool initials_shape(std::string_view s) {
  // The limit counts characters, not bytes: three Hangul syllables take nine bytes and still fit.
  const auto chars = text::chars(s);
  if (chars.empty() || chars.size() > 4) return false;
  return std::all_of(chars.begin(), chars.end(), text::is_alphabetic);
}

bool ver_tag_shape(std::string_view s) {
  if (s.size() < 2 || s[0] != 'v') return false;
  s.remove_prefix(1);
  const auto dot = s.find('.');
  if (dot == std::string_view::npos) return digits(s, 1, 3);
  // "v2.10" fits; "v1.2.3" does not, because the part after the first dot, "2.3", is not digits
  // alone.
  return digits(s.substr(0, dot), 1, 3) && digits(s.substr(dot + 1), 1, 3);
}

std::optional<std::uint32_t> decimal(std::string_view s) {
  if (s.empty() || !text::all_ascii_digits(s)) return std::nullopt;
  std::uint32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A number above 4294967295 gives a range error here and so counts as no number.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

bool is_work_field(std::string_view name) {
  return one_of(kWorkFields, name);
}

void version_fields(Fields& fields, std::string_view version) {
  if (version.starts_with('.')) return;
  const auto dot = version.find('.');
  const auto major = decimal(version.substr(0, dot));
  if (!major) return;
  // Writing the parsed number drops leading zeros: "02.05" gives ver "2", ver_minor "5" and
  // ver_tag "v2.5". A minor part that is no number, as in "1.2.3", leaves ver "1" and ver_tag
  // "v1".
  fields.set("ver", std::to_string(*major));
  const auto minor =
      dot == std::string_view::npos ? std::nullopt : decimal(version.substr(dot + 1));
  if (minor) {
    fields.set("ver_minor", std::to_string(*minor));
    fields.set("ver_tag", "v" + std::to_string(*major) + "." + std::to_string(*minor));
  } else {
    fields.set("ver_tag", "v" + std::to_string(*major));
  }
}

bool value_fits(std::string_view field, std::string_view v) {
  if (field == "jd") {
    // The length is tested first, which keeps v[2] and the substr calls in range.
    return v.size() == 5 && v[2] == '.' && digits(v.substr(0, 2), 2, 2) &&
           digits(v.substr(3), 2, 2);
  }
  if (field == "ver" || field == "ver_minor" || field == "number") return digits(v, 1, 6);
  if (field == "jd_ac" || field == "jd_id") return digits(v, 2, 2);
  if (field == "status") return one_of(kStatuses, v);
  if (field == "ver_tag") return ver_tag_shape(v);
  if (field == "doctype") return one_of(kDoctypes, v);
  if (field == "topic" || field == "subject") return subject_shape(v);
  if (field == "initials") return initials_shape(v);
  if (field == "iso_role") return text::ascii_code(v, 1, 2);
  if (field == "type_code") return text::ascii_code(v, 2, 2);
  if (field == "iso_level" || field == "iso_volume") return text::ascii_code(v, 1, 3);
  if (field == "iso_project" || field == "iso_originator") return text::ascii_code(v, 2, 6);
  return true;
}

bool set_iso_project(Fields& fields, std::string_view candidate) {
  const auto cut = candidate.find_first_of("_-");
  std::string_view word = candidate.substr(0, cut);
  // White space of any kind also ends the word.
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t start = i;
    if (text::is_white(text::next_char(word, i))) {
      word = word.substr(0, start);
      break;
    }
  }
  // Nothing is stored until the whole word has passed, so a refusal leaves the fields as they
  // were. "harbor_phase 2" is cut to "harbor" and stored as "HARBOR"; a letter outside ASCII
  // refuses the word.
  if (word.size() < 2 || word.size() > 6) return false;
  std::string up;
  for (char c : word) {
    if (c >= 'a' && c <= 'z') {
      up += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      up += c;
    } else {
      return false;
    }
  }
  fields.set("iso_project", up);
  fields.set("iso_volume", "ZZ");
  fields.set("iso_level", "XX");
  fields.set("iso_role", "Z");
  return true;
}

std::string_view iso_originator(std::string_view initials) {
  // The view answered points into the caller's text or at a literal, so it must not outlive
  // initials.
  return text::ascii_code(initials, 2, 6) ? initials : std::string_view("XXX");
}

}  // namespace zelto_rename::work
