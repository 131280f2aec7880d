// The judging model's protocol: a JSON state and a batch of questions go out in one
// request; each answer comes back as a chosen option with a confidence, or as the
// probability that a statement holds.
#pragma once

#include "zelto_ai/error.hpp"
#include "zelto_ai/provider.hpp"
#include "zelto_ai/wire.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zelto_ai::qiv {

// A true-false question ("noul" on the wire).
struct Noul {
  std::string text;
  std::optional<std::string> if_true;   // what a true answer means
  std::optional<std::string> if_false;  // what a false answer means
};

// Pick one option; `options` are (key, label) pairs in the caller's order.
struct Choice {
  std::string text;
  std::vector<std::pair<std::string, std::string>> options;
};

struct Question {
  std::string id;  // unique in a batch; a later question with the same id replaces it
  std::variant<Noul, Choice> body;

  nlohmann::json to_json() const;
};

struct Answer {
  enum class Kind : std::uint8_t { choice, noul };
  Kind kind = Kind::noul;
  std::string choice;     // Kind::choice: exactly as the model returned it
  float confidence = 0;   // Kind::choice: 0..1
  float probability = 0;  // Kind::noul: 0..1

  bool operator==(const Answer&) const = default;
};

inline constexpr std::size_t kMaxStateString = 400;
inline constexpr std::size_t kMaxState = 4096;
inline constexpr std::size_t kMaxQuestionChars = 2000;
inline constexpr std::size_t kMaxOptions = 255;

// The request, or NotConnected (no key, an empty or unusable key, a blank model) or
// TooLarge with what broke a limit. Nothing is sent here.
std::expected<wire::Request, AiError> request(const ProviderConfig& config,
                                              const std::optional<std::string>& key,
                                              const nlohmann::json& state,
                                              const std::vector<Question>& questions);

// The well-formed answers of a reply by question id; malformed ones are left out.
std::map<std::string, Answer> answers(const nlohmann::json& reply);

}  // namespace zelto_ai::qiv
