// Ways to reach a poster: one value per method, checked and brought into one canonical
// form. Phone numbers are never published, and links only over https to the service's
// own link hosts.
#pragma once

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_share::contact {

enum class Method : std::uint8_t {
  Email,
  Telegram,
  KakaoTalk,
  Line,
  WeChat,
  Qq,
  WhatsApp,
  Signal,
  Discord,
  GoogleChat,
  Messenger,
  Viber,
  Threema,
  Matrix,
};

inline constexpr std::array<zelto_base::record::Variant<Method>, 14> kMethods{{
    {Method::Email, "email"},
    {Method::Telegram, "telegram"},
    {Method::KakaoTalk, "kakao_talk"},
    {Method::Line, "line"},
    {Method::WeChat, "we_chat"},
    {Method::Qq, "qq"},
    {Method::WhatsApp, "whats_app"},
    {Method::Signal, "signal"},
    {Method::Discord, "discord"},
    {Method::GoogleChat, "google_chat"},
    {Method::Messenger, "messenger"},
    {Method::Viber, "viber"},
    {Method::Threema, "threema"},
    {Method::Matrix, "matrix"},
}};

std::string_view method_name(Method m);
// The method whose name is exactly `name`.
std::optional<Method> method_named(std::string_view name);

struct Contact {
  Method method = Method::Email;
  std::string value;
  friend bool operator==(const Contact&, const Contact&) = default;
};

enum class ContactError : std::uint8_t { Empty, TooLong, Format, UrlScheme, UrlDomain, Phone };

// "empty", "too_long", "format", "url_scheme", "url_domain", "phone".
std::string_view error_code(ContactError e);

// The canonical form of `raw` for `method`, or why it is refused.
std::expected<std::string, ContactError> normalize(Method method, std::string_view raw);
std::expected<Contact, ContactError> normalized(const Contact& c);

// Whether a text is a phone number in a common notation.
bool is_number(std::string_view text);

// The two-letter language whose tables apply: ko, ja, zh, es, pt, fr, de, else en.
std::string_view base_language(std::string_view locale);

// The methods to offer first for a locale: thirteen, every method but viber.
std::vector<Method> recommended(std::string_view locale);

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Method& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Contact& out);
void to_json(zelto_base::record::Json& j, const Method& m);
void to_json(zelto_base::record::Json& j, const Contact& c);

}  // namespace zelto_share::contact
