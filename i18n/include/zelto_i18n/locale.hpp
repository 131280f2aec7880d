// The eight interface languages, in the fixed order of the language menu.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zelto_i18n {

class Locale {
 public:
  enum Id : std::uint8_t {
    Korean,
    English,
    Japanese,
    Chinese,
    Spanish,
    Portuguese,
    French,
    German
  };

  constexpr Locale(Id id = Korean) : id_(id) {}  // NOLINT: implicit from the enumerator

  // Reads a code such as "en-US", "pt_BR", "ZH" or "de.UTF-8": the part before the first
  // "-", "." or "_", ASCII-lower-cased, must equal one of the eight codes.
  static std::optional<Locale> parse(std::string_view code);

  // The locale of a request's optional "lang": Korean when it is missing or unknown.
  static Locale of_request(std::optional<std::string_view> lang);

  static constexpr std::array<Locale, 8> all() {
    return {Korean, English, Japanese, Chinese, Spanish, Portuguese, French, German};
  }

  constexpr Id id() const { return id_; }
  constexpr int index() const { return static_cast<int>(id_); }
  std::string_view code() const;  // "ko", "en", ...
  std::string_view name() const;  // as the language menu shows it: "한국어", "English", ...

  friend constexpr bool operator==(Locale a, Locale b) { return a.id_ == b.id_; }

 private:
  Id id_;
};

}  // namespace zelto_i18n
