// The checks every post and argument passes before it reaches a back end. Each failure
// is ShareError::Invalid {field, code}; the first failing check is reported.
#pragma once

#include "zelto_share/api.hpp"

#include <string>
#include <string_view>

namespace zelto_share::validate {

// A new, canonical post; the input is not changed.
Result<api::NewPost> normalized(const api::NewPost& post);

// The longest relative file path a post may carry, in bytes.
inline constexpr std::size_t kMaxFilePath = 1024;
// Whether the service takes `name` as one part of a file's path: no ":", "\\" or control
// character (Linux allows all three, so a collection leaves such files out).
bool part_accepted(std::string_view name);

Result<void> check_id(std::string_view id);
Result<void> check_token(std::string_view token);
// The reason trimmed.
Result<std::string> check_reason(std::string_view reason);

}  // namespace zelto_share::validate
