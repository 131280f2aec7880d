/*
 * Maps between language codes, menu names and Locale values, with one table behind both
 * directions.
 */
#include "zelto_i18n/locale.hpp"

#include <string>

namespace zelto_i18n {
namespace {

struct Entry {
  std::string_view code;
  std::string_view name;
};

// index() picks the row, so the rows must keep the order of Locale::Id.
constexpr std::array<Entry, 8> kEntries = {{
    {"ko", "한국어"},
    {"en", "English"},
    {"ja", "日本語"},
    {"zh", "简体中文"},
    {"es", "Español"},
    {"pt", "Português"},
    {"fr", "Français"},
    {"de", "Deutsch"},
}};

}  // namespace

std::optional<Locale> Locale::parse(std::string_view code) {
  // "pt_BR" is cut to "pt". Without a separator, end is npos and substr takes the whole code.
  const auto end = code.find_first_of("-._");
  std::string head(code.substr(0, end));
  for (char& c : head) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // A code such as "-US" has nothing before its separator.
  if (head.empty()) return std::nullopt;
  for (Locale l : all()) {
    if (l.code() == head) return l;
  }
  return std::nullopt;
}

Locale Locale::of_request(std::optional<std::string_view> lang) {
  if (!lang) return Korean;
  return parse(*lang).value_or(Korean);
}

std::string_view Locale::code() const {
  return kEntries[index()].code;
}
std::string_view Locale::name() const {
  return kEntries[index()].name;
}

}  // namespace zelto_i18n
