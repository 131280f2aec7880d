/*
 * Asks a model for the field values of file names and reads its answer back. system_prompt and
 * user_message make the two messages; parse matches the reply's elements to files through index_of
 * and tidies the values with clean_value. The reply refers to files by position or name, so parse
 * needs the same file list and fields the messages were made from.
 */
#include "zelto_ai/names.hpp"

#include "zelto_ai/plan_reply.hpp"
#include "zelto_ai/wire.hpp"

#include <zelto_base/text.hpp>

#include <nlohmann/json.hpp>

namespace zelto_ai::names {

namespace {

// The characters Windows refuses in file names, and the control characters up to 0x1F and from
// 0x7F to 0x9F.
bool dropped(char32_t c) {
  switch (c) {
    case U'"':
    case U'*':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'\\':
    case U'|':
      return true;
    default:
      return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
  }
}

// `after` follows each quoted field, so one helper writes both the plain list and the members of
// the reply pattern: "a", "b" or "a": "...", "b": "...".
std::string quoted_list(const std::vector<std::string>& fields, std::string_view after) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"' + fields[i] + '"';
    out += after;
  }
  return out;
}

// The index an element names: its "i" when that is a whole number, else its "name".
std::optional<std::size_t> index_of(const nlohmann::json& item,
                                    const std::vector<std::string>& file_names) {
  // A negative or fractional "i" falls through to the name. No upper bound is checked here; parse
  // drops an index past the list.
  if (const auto i = item.find("i"); i != item.end() && i->is_number_integer()) {
    if (i->is_number_unsigned()) return i->get<std::uint64_t>();
    if (i->get<std::int64_t>() >= 0) return static_cast<std::size_t>(i->get<std::int64_t>());
  }
  const auto name = item.find("name");
  if (name == item.end() || !name->is_string()) return std::nullopt;
  // Names are compared exactly, and of equal names the first wins.
  for (std::size_t k = 0; k < file_names.size(); ++k) {
    if (file_names[k] == name->get_ref<const std::string&>()) return k;
  }
  return std::nullopt;
}

}  // namespace

std::string system_prompt(const std::vector<std::string>& fields, std::string_view language) {
  std::string p =
      "You fill fields of a file-naming rule for a folder. For every file in the list give a "
      "short value for each field: ";
  p += quoted_list(fields, "");
  p += ". The field name says what to write (\"주제\" or \"subject\" = what the file is about, "
       "\"client\" = the customer, and so on). You only see file names, never the contents: "
       "infer from the name, and use an empty string when you cannot tell. Write values in ";
  p += language;
  p += ", 1 to 4 words, without the extension, dates, version numbers or status words (other "
       "fields hold those), and without the characters \\ / : * ? \" < > |. Files of the same "
       "topic should get the same value. Reply with JSON only: {\"files\": [{\"i\": <index>, ";
  // The pattern uses the field names as keys, and parse looks the values up under them.
  p += quoted_list(fields, ": \"...\"");
  p += "}]}";
  return p;
}

// Files from kMaxFiles on are not sent; "i" is the position in the full list.
std::string user_message(const std::vector<std::string>& file_names) {
  nlohmann::json files = nlohmann::json::array();
  for (std::size_t i = 0; i < file_names.size() && i < kMaxFiles; ++i) {
    files.push_back({{"i", i}, {"name", file_names[i]}});
  }
  return wire::dump(nlohmann::json{{"files", std::move(files)}});
}

// Example: "  Q3: report / final " becomes "Q3 report final"; the "/" goes and the spaces around
// it count as one break.
std::string clean_value(std::string_view value) {
  // Kept characters, with every run of white space (and the ends) as one break.
  std::vector<std::string> words(1);
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t from = at;
    const char32_t c = zelto_base::text::next_char(value, at);
    if (dropped(c)) continue;
    if (zelto_base::text::is_white_space(c)) {
      if (!words.back().empty()) words.emplace_back();
      continue;
    }
    words.back().append(value.substr(from, at - from));
  }
  std::string joined;
  for (const auto& w : words) {
    if (w.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += w;
  }
  // Steps by whole characters, so the cut cannot split a multi-byte one. The trim follows because
  // the cut may fall right after a joining space.
  std::size_t end = 0;
  for (std::size_t n = 0; n < kMaxValueChars && end < joined.size(); ++n) {
    zelto_base::text::next_char(joined, end);
  }
  return std::string(zelto_base::text::trim_white_space(std::string_view(joined).substr(0, end)));
}

// Returns one map per file in list order, empty where the reply gave nothing usable. Bad elements
// and values are skipped; only a missing object or "files" array fails. If two elements name one
// file, the later non-empty value of a field stays.
std::expected<std::vector<std::map<std::string, std::string>>, AiError> parse(
    std::string_view reply, const std::vector<std::string>& file_names,
    const std::vector<std::string>& fields) {
  const auto doc = reply_json(reply);
  if (!doc || !doc->is_object()) return std::unexpected(AiError::bad_format());
  const auto files = doc->find("files");
  if (files == doc->end() || !files->is_array()) return std::unexpected(AiError::bad_format());
  std::vector<std::map<std::string, std::string>> out(file_names.size());
  for (const auto& item : *files) {
    if (!item.is_object()) continue;
    const auto index = index_of(item, file_names);
    if (!index || *index >= file_names.size()) continue;
    for (const auto& field : fields) {
      const auto v = item.find(field);
      if (v == item.end() || !v->is_string()) continue;
      std::string cleaned = clean_value(v->get_ref<const std::string&>());
      if (!cleaned.empty()) out[*index][field] = std::move(cleaned);
    }
  }
  return out;
}

}  // namespace zelto_ai::names
