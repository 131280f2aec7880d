// The assistant's failures, with the Korean texts the library reports them by, and the
// message id and detail of the error record each becomes at the command boundary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelto_ai {

struct AiError {
  enum class Kind : std::uint8_t {
    NotConnected,
    BadFormat,
    Refused,  // text: the reasons
    NoPlan,
    PlanOutside,  // text: the path, as raw bytes
    TooLarge,     // text: what is too large
    NoTools,
  };

  Kind kind = Kind::BadFormat;
  std::string text;

  static AiError not_connected() { return {Kind::NotConnected, {}}; }
  static AiError bad_format() { return {Kind::BadFormat, {}}; }
  static AiError refused(std::string reasons) { return {Kind::Refused, std::move(reasons)}; }
  static AiError no_plan() { return {Kind::NoPlan, {}}; }
  static AiError plan_outside(std::string path) { return {Kind::PlanOutside, std::move(path)}; }
  static AiError too_large(std::string what) { return {Kind::TooLarge, std::move(what)}; }
  static AiError no_tools() { return {Kind::NoTools, {}}; }

  // "AI가 연결되지 않았습니다", "AI가 요청을 거절했습니다 (…)" …
  std::string display() const;
  // "ai-not-connected", "ai-refused", "ai-plan-outside", else "err-generic".
  std::string_view code() const;
  // Empty for NotConnected; the reasons or the path (invalid UTF-8 replaced) for Refused and
  // PlanOutside; the display text otherwise.
  std::string detail() const;

  bool operator==(const AiError&) const = default;
};

}  // namespace zelto_ai
