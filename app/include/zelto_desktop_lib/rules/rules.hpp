// The user's rule set: its limits and normalisation, the store rules.json, the id table
// of categories the rules may name, and the classifier the clue rules make.
#pragma once

#include "zelto_desktop_lib/rules/records.hpp"

#include <zelto_affinity/score.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace zelto_desktop_lib::rules {

inline constexpr std::size_t kMaxCustom = 12;
inline constexpr std::size_t kMaxFolders = 500;
inline constexpr std::size_t kMaxClues = 200;
inline constexpr std::size_t kMaxNameChars = 24;
inline constexpr std::size_t kMaxKeywordChars = 40;
inline constexpr std::size_t kMaxKeywords = 24;

inline constexpr std::string_view kStoreName = "rules.json";
// Far above what the limits allow; a larger store is not read, and not written.
inline constexpr std::size_t kMaxStoreBytes = std::size_t{16} << 20;

// The program's one copy of a category id the rules may name: the ten built-in ids and
// "u1" ... "u12", exact and case-sensitive; none for anything else.
std::optional<std::string_view> intern(std::string_view text);

// Whether `id` is one of "u1" ... "u12".
bool is_custom_id(std::string_view id);

struct RulesError {
  struct TooMany {
    std::string_view list;  // "custom", "folders" or "clues"
  };
  struct UnknownCategory {
    std::string category;
  };
  struct BadName {};
  std::variant<TooMany, UnknownCategory, BadName> v;

  // TooMany("custom"), UnknownCategory("u7"), BadName.
  std::string debug() const;
  // The message id that reports it.
  std::string_view code() const;
};

// Orders texts by their bytes.
void sort_words(std::vector<std::string>& words);

// Trims and lower-cases names, keywords and tokens, cuts them to the limits, turns folder
// rule paths into cache keys, lets a later repeat of a clue or folder rule replace the
// earlier one, and moves clues of custom categories into those categories' keywords.
std::expected<Rules, RulesError> normalize(Rules rules);

// The rules in rules.json of `data_dir`; empty rules when the store is missing or cannot
// be read, parsed or normalised (the file is left where it is).
Rules load(const std::filesystem::path& data_dir);

// Writes the rules pretty-printed to rules.json, creating the data directory first. A
// store that cannot be read is moved aside to rules.json.bad rather than overwritten; the
// old store stays whole if anything fails.
std::expected<void, std::error_code> save(const std::filesystem::path& data_dir,
                                          const Rules& rules);

// The classifier for one classification: the built-in maps edited by the clue rules.
zelto_affinity::score::Classifier classifier(const Rules& rules);

}  // namespace zelto_desktop_lib::rules
