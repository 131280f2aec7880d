// The checks every post and argument passes before it reaches a back end. Each failure
// is ShareError::Invalid {field, code}; the first failing check is reported.
#pragma once

#include "zelto_share/api.hpp"

#include <string>
#include <string_view>

namespace zelto_share::validate {

// A new, canonical post; the input is not changed.
Result<api::NewPost> normalized(const api::NewPost& post);

Result<void> check_id(std::string_view id);
Result<void> check_token(std::string_view token);
// The reason trimmed.
Result<std::string> check_reason(std::string_view reason);

}  // namespace zelto_share::validate
