/*
 * Works out a subtitle's language and its forced and SDH marks from the words of a text.
 * parse_tags splits the text into tokens, passes each through browse::lower_name and gives the
 * list to pick_language, which looks for a language name anywhere first and for a short code near
 * the end second. Both lookups walk kLanguages in table order. Because "hi" may be a code or a
 * mark, parse_tags may run pick_language twice.
 */
#include "zelto_desktop_lib/subtitle/tags.hpp"

#include "zelto_desktop_lib/browse/order.hpp"

#include <algorithm>

namespace zelto_desktop_lib::subtitle {

namespace {

constexpr std::array<std::string_view, 10> kNoise = {
    "cc", "sdh", "sub", "subs", "full", "forced", "foreign", "default", "subtitle", "subtitles",
};

// Separates codes from names among the aliases. The size counts bytes, so one CJK character also
// measures 3, and the ASCII test is what keeps it a name.
bool is_code_alias(std::string_view alias) {
  if (alias.size() > 3) return false;
  return std::all_of(alias.begin(), alias.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Calls `on` with each alias of `row` until it returns true.
template <class F>
bool any_alias(const Language& row, F&& on) {
  std::string_view rest = row.aliases;
  while (!rest.empty()) {
    const auto space = rest.find(' ');
    if (on(rest.substr(0, space))) return true;
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return false;
}

// A two-byte token is compared with row.code alone; other lengths are compared with the code
// aliases.
std::optional<std::string> code_of(std::string_view token) {
  for (const auto& row : kLanguages) {
    if (token.size() == 2) {
      if (row.code == token) return std::string(row.code);
      continue;
    }
    if (any_alias(row, [&](std::string_view a) { return is_code_alias(a) && a == token; })) {
      return std::string(row.code);
    }
  }
  return std::nullopt;
}

bool is_noise(std::string_view token, bool strict) {
  if (strict && token == "hi") return true;
  return std::find(kNoise.begin(), kNoise.end(), token) != kNoise.end();
}

bool two_ascii_letters(std::string_view token) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return token.size() == 2 && letter(token[0]) && letter(token[1]);
}

bool has(const std::vector<std::string>& tokens, std::string_view word) {
  return std::find(tokens.begin(), tokens.end(), word) != tokens.end();
}

}  // namespace

std::optional<std::string> pick_language(const std::vector<std::string>& tokens, bool strict) {
  for (const auto& token : tokens) {
    for (const auto& row : kLanguages) {
      if (any_alias(row, [&](std::string_view a) { return !is_code_alias(a) && a == token; })) {
        return std::string(row.code);
      }
    }
  }
  // Codes are short enough to collide with ordinary words, so they are sought only at the end,
  // after trailing marks such as "forced" are skipped.
  std::size_t last = tokens.size();
  while (last > 0 && is_noise(tokens[last - 1], strict)) --last;
  if (last == 0) return std::nullopt;
  const std::string& token = tokens[last - 1];
  if (auto code = code_of(token)) return code;
  // Two letters that are no known code may be a region after the language, so the token before
  // them gets one try.
  if (two_ascii_letters(token) && last >= 2) return code_of(tokens[last - 2]);
  return std::nullopt;
}

Tags parse_tags(std::string_view text) {
  constexpr std::string_view kSeparators = " +,-.[]_()";
  std::vector<std::string> tokens;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = text.find_first_of(kSeparators, start);
    const auto piece = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (!piece.empty()) tokens.push_back(browse::lower_name(piece));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  Tags tags;
  tags.forced = has(tokens, "forced") || has(tokens, "foreign");
  tags.sdh = has(tokens, "cc") || has(tokens, "sdh");
  // In strict mode "hi" is skipped as a mark. If a language still turns up, "hi" meant SDH; if
  // not, the second run may read it as a code.
  if (auto strict = pick_language(tokens, true)) {
    tags.lang = std::move(strict);
    if (has(tokens, "hi")) tags.sdh = true;
  } else {
    tags.lang = pick_language(tokens, false);
  }
  return tags;
}

}  // namespace zelto_desktop_lib::subtitle
