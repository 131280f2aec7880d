// The connection test: one tiny request with the settings as typed, and what its reply
// says about the connection. The test writes nothing.
#pragma once

#include "zelto_desktop_lib/ai/records.hpp"

#include <zelto_ai/error.hpp>
#include <zelto_ai/provider.hpp>
#include <zelto_ai/wire.hpp>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_desktop_lib::ai {

inline constexpr std::chrono::seconds kTestLimit{30};

// Sends the test request and reads its reply; never fails.
TestReport test(const zelto_ai::ProviderConfig& config, const std::optional<std::string>& key);

// The text trimmed, and cut to 199 characters and "…" when longer than 200.
std::string clip_detail(std::string_view text);

}  // namespace zelto_desktop_lib::ai

namespace zelto_desktop_lib::ai::conntest {

enum class FailureClass : std::uint8_t { unauthorized, model, network, rate, server, format };

// "ai-test-unauthorized" … "ai-test-format".
std::string_view code_of(FailureClass c);

struct TestFailure {
  FailureClass what = FailureClass::format;
  std::optional<std::string> detail;
};

// The key values a request carries: the bearer token, "x-api-key", "x-goog-api-key".
std::vector<std::string> secrets(const zelto_ai::wire::Request& request);

// Each secret longer than 3 bytes becomes "***", and so does every space-separated word
// that then holds "***" or "•••" (a provider's partly masked echo of the key).
std::string scrub(std::string text, const std::vector<std::string>& secrets);

// The provider's own error message from a failed reply.
std::string error_message(const nlohmann::json& reply, std::string_view text);

FailureClass classify(std::uint16_t status, std::string_view message);

// The request the test sends for the kind's dialect.
std::expected<zelto_ai::wire::Request, zelto_ai::AiError> test_request(
    const zelto_ai::ProviderConfig& config, const std::optional<std::string>& key);

// The model that answered, or what the reply says went wrong.
std::expected<std::optional<std::string>, TestFailure> read_test(
    const zelto_ai::ProviderConfig& config, std::uint16_t status, const nlohmann::json& reply);

}  // namespace zelto_desktop_lib::ai::conntest
