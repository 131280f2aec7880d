// The ai_ask command: a request in plain words becomes a checked plan preview, or an
// answer that says why nothing was planned. Nothing runs; the preview waits for the user.
#pragma once

#include "zelto_desktop_lib/ai/records.hpp"
#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"

#include <zelto_ai/refusal.hpp>
#include <zelto_platform/keychain.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib {
class AppState;
}

namespace zelto_desktop_lib::ai {

struct AskRequest {
  std::string prompt;
  std::optional<std::string> lang;  // the interface language
  bool all = false;                 // all cached drives instead of the open scan
};

// An answer without a plan: the text, the tools used, and the refusal the request and the
// declared codes make together.
Answer refused_answer(std::vector<std::string> tools_used, std::string_view request,
                      std::string text, const std::vector<zelto_ai::refusal::Reason>& declared);

// The two-letter language the planner answers in: the interface language, Korean when it
// is missing or unknown.
std::string_view reply_language(const std::optional<std::string>& lang);

// Asks the connected provider. The user name that is masked comes from USER.
std::expected<Answer, ApiError> ask_answer(AppState& state,
                                           zelto_platform::keychain::Keychain& keys,
                                           const AskRequest& request);

// ai_ask (blocking).
void add_ask_command(CommandTable& table);

}  // namespace zelto_desktop_lib::ai
