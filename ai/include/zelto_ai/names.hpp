// AI help for naming rules: the prompt that asks a provider to fill a rule's AI fields
// from file names alone, and the reading of its reply.
#pragma once

#include "zelto_ai/error.hpp"

#include <cstddef>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_ai::names {

inline constexpr std::size_t kMaxFiles = 200;
inline constexpr std::size_t kMaxValueChars = 40;

// The system prompt for the fields (names without "ai:") and the reply language's name.
std::string system_prompt(const std::vector<std::string>& fields, std::string_view language);

// {"files":[{"i":0,"name":"..."},...]} for the first kMaxFiles names, compact.
std::string user_message(const std::vector<std::string>& file_names);

// One map {field: value} per file name, in the names' order: values cleaned of the
// characters names cannot hold, white space runs made single spaces, at most
// kMaxValueChars characters; blank values are left out. BadFormat when the reply holds no
// readable "files" list.
std::expected<std::vector<std::map<std::string, std::string>>, AiError> parse(
    std::string_view reply, const std::vector<std::string>& file_names,
    const std::vector<std::string>& fields);

// One value as parse cleans it.
std::string clean_value(std::string_view value);

}  // namespace zelto_ai::names
