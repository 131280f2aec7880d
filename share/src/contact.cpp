#include "zelto_share/contact.hpp"

#include <zelto_base/text.hpp>

#include <algorithm>
#include <optional>

namespace zelto_share::contact {

namespace record = zelto_base::record;
namespace text = zelto_base::text;
using record::Json;
using zelto_base::json::Node;

namespace {

struct LinkHosts {
  Method method;
  std::array<std::string_view, 3> hosts;  // unused slots are empty
};

// The public link hosts of each service, lower case.
constexpr std::array<LinkHosts, 10> kLinkHosts{{
    {Method::Telegram, {"t.me", "telegram.me", ""}},
    {Method::KakaoTalk, {"open.kakao.com", "qr.kakao.com", "pf.kakao.com"}},
    {Method::Line, {"line.me", "", ""}},
    {Method::WhatsApp, {"wa.me", "chat.whatsapp.com", ""}},
    {Method::Signal, {"signal.me", "signal.group", ""}},
    {Method::Discord, {"discord.gg", "discord.com", ""}},
    {Method::GoogleChat, {"chat.google.com", "", ""}},
    {Method::Messenger, {"m.me", "messenger.com", ""}},
    {Method::Threema, {"threema.id", "", ""}},
    {Method::Matrix, {"matrix.to", "", ""}},
}};
// The click-to-chat host, whose links name a phone number.
constexpr std::string_view kWhatsAppPhoneHost = "wa.me";

bool ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
bool control(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}
// The separators a phone number may be written with.
bool phone_separator(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ' || c == '(' ||
         c == ')' || c == '-' || c == '.';
}

// Every character passes `ok`.
template <class Ok>
bool all_chars(std::string_view v, Ok ok) {
  std::size_t at = 0;
  while (at < v.size()) {
    if (!ok(text::next_char(v, at))) return false;
  }
  return true;
}

bool no_space_control_or(std::string_view v, std::string_view forbidden) {
  return all_chars(v, [forbidden](char32_t c) {
    return !text::is_white_space(c) && !control(c) &&
           !(c < 0x80 && forbidden.find(static_cast<char>(c)) != std::string_view::npos);
  });
}

bool domain_ok(std::string_view domain) {
  std::vector<std::string_view> labels;
  for (std::size_t start = 0;;) {
    const auto dot = domain.find('.', start);
    labels.push_back(domain.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (labels.size() < 2) return false;
  for (const auto label : labels) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return false;
    }
    if (!all_chars(label, [](char32_t c) { return c == '-' || text::is_alphanumeric(c); })) {
      return false;
    }
  }
  const auto last = labels.back();
  return text::char_count(last) >= 2 && all_chars(last, text::is_alphabetic);
}

std::expected<std::string, ContactError> email_rule(std::string_view v) {
  const auto bad = std::unexpected(ContactError::Format);
  if (v.size() > 254 || !no_space_control_or(v, "")) return bad;
  const auto at = v.rfind('@');
  if (at == std::string_view::npos) return bad;
  const auto local = v.substr(0, at);
  const auto domain = v.substr(at + 1);
  if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.' ||
      local.find("..") != std::string_view::npos) {
    return bad;
  }
  constexpr std::string_view kSpecials = "!#$%&'*+-/=?^_{|}~.`";
  if (!all_chars(local, [kSpecials](char32_t c) {
        return text::is_alphanumeric(c) ||
               (c < 0x80 && kSpecials.find(static_cast<char>(c)) != std::string_view::npos);
      })) {
    return bad;
  }
  if (!domain_ok(domain)) return bad;
  return std::string(local) + "@" + text::lower(domain);
}

std::expected<std::string, ContactError> handle_rule(std::string_view v) {
  const auto n = text::char_count(v);
  if (n < 2) return std::unexpected(ContactError::Format);
  if (n > 64) return std::unexpected(ContactError::TooLong);
  if (!no_space_control_or(v, "/\\<>\"'`")) return std::unexpected(ContactError::Format);
  return std::string(v);
}

std::expected<std::string, ContactError> signal_rule(std::string_view v) {
  if (is_number(v)) return std::unexpected(ContactError::Phone);
  if (v != "+") {
    auto rest = v.starts_with('+') ? v.substr(1) : v;
    if (std::all_of(rest.begin(), rest.end(),
                    [](char c) { return ascii_digit(c) || phone_separator(c); })) {
      return std::unexpected(ContactError::Phone);
    }
  }
  return handle_rule(v);
}

std::expected<std::string, ContactError> matrix_rule(std::string_view v) {
  const auto bad = std::unexpected(ContactError::Format);
  if (!v.starts_with('@')) return bad;
  const auto colon = v.find(':', 1);
  if (colon == std::string_view::npos) return bad;
  const auto local = v.substr(1, colon - 1);
  const auto server = v.substr(colon + 1);
  if (local.empty() || local.size() > 255 || !std::all_of(local.begin(), local.end(), [](char c) {
        return ascii_letter(c) || ascii_digit(c) ||
               std::string_view("._=-/+").find(c) != std::string_view::npos;
      })) {
    return bad;
  }
  auto host = server;
  if (const auto last = server.rfind(':'); last != std::string_view::npos) {
    const auto port = server.substr(last + 1);
    if (!port.empty() && std::all_of(port.begin(), port.end(), ascii_digit)) {
      host = server.substr(0, last);
    }
  }
  if (!std::all_of(host.begin(), host.end(), [](char c) { return (c & 0x80) == 0; }) ||
      !domain_ok(host)) {
    return bad;
  }
  return "@" + std::string(local) + ":" + text::ascii_lower(server);
}

// A run of ASCII digits at the start of `s`.
std::size_t leading_digits(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && ascii_digit(s[n])) ++n;
  return n;
}

std::expected<std::string, ContactError> link_rule(Method method, std::string_view link) {
  if (!no_space_control_or(link, "\"'`<>\\")) return std::unexpected(ContactError::Format);
  const auto cut = link.find_first_of("/?#");
  const auto host = link.substr(0, cut);
  const auto rest = cut == std::string_view::npos ? std::string_view{} : link.substr(cut);
  if (host.find_first_of("@:") != std::string_view::npos) {
    return std::unexpected(ContactError::UrlDomain);
  }
  const std::string h = text::ascii_lower(host);
  std::string_view bare = h;
  if (bare.starts_with("www.")) bare.remove_prefix(4);
  bool known = false;
  for (const auto& entry : kLinkHosts) {
    if (entry.method != method) continue;
    known = std::find(entry.hosts.begin(), entry.hosts.end(), bare) != entry.hosts.end() &&
            !bare.empty();
  }
  if (!known) return std::unexpected(ContactError::UrlDomain);
  auto path = rest;
  while (path.starts_with('/')) path.remove_prefix(1);
  if (path.empty()) return std::unexpected(ContactError::Format);
  const bool phone =
      (method == Method::Telegram && path.starts_with('+') && leading_digits(path.substr(1)) > 5) ||
      (method == Method::Signal && rest.find("#p/") != std::string_view::npos) ||
      (method == Method::WhatsApp && bare == kWhatsAppPhoneHost &&
       leading_digits(path.starts_with('+') ? path.substr(1) : path) > 5);
  if (phone) return std::unexpected(ContactError::Phone);
  return "https://" + h + std::string(rest);
}

// The part of `v` that is a link, when it is one.
std::expected<std::optional<std::string_view>, ContactError> as_link(std::string_view v) {
  if (const auto sep = v.find("://"); sep != std::string_view::npos) {
    if (!text::ascii_iequal(v.substr(0, sep), "https")) {
      return std::unexpected(ContactError::UrlScheme);
    }
    return std::optional(v.substr(sep + 3));
  }
  if (text::ascii_lower(v.substr(0, 4)) == "www.") return std::optional(v);
  const auto slash = v.find('/');
  if (slash != std::string_view::npos && slash > 0) {
    const auto before = v.substr(0, slash);
    if (before.find('.') != std::string_view::npos &&
        std::all_of(before.begin(), before.end(), [](char c) {
          return ascii_letter(c) || ascii_digit(c) || c == '-' || c == '.';
        })) {
      return std::optional(v);
    }
  }
  return std::optional<std::string_view>{};
}

}  // namespace

std::string_view method_name(Method m) {
  return record::enum_name(m, kMethods);
}

std::optional<Method> method_named(std::string_view name) {
  for (const auto& v : kMethods) {
    if (v.name == name) return v.value;
  }
  return std::nullopt;
}

std::string_view error_code(ContactError e) {
  switch (e) {
    case ContactError::Empty:
      return "empty";
    case ContactError::TooLong:
      return "too_long";
    case ContactError::Format:
      return "format";
    case ContactError::UrlScheme:
      return "url_scheme";
    case ContactError::UrlDomain:
      return "url_domain";
    case ContactError::Phone:
      return "phone";
  }
  return "format";
}

std::expected<std::string, ContactError> normalize(Method method, std::string_view raw) {
  const auto v = text::trim_white_space(raw);
  if (v.empty()) return std::unexpected(ContactError::Empty);
  if (text::char_count(v) > 256) return std::unexpected(ContactError::TooLong);
  if (method == Method::Viber) return std::unexpected(ContactError::Phone);
  auto link = as_link(v);
  if (!link) return std::unexpected(link.error());
  if (*link) return link_rule(method, **link);
  switch (method) {
    case Method::Email:
    case Method::GoogleChat:
      return email_rule(v);
    case Method::Telegram: {
      const auto rest = v.starts_with('@') ? v.substr(1) : v;
      if (is_number(rest)) return std::unexpected(ContactError::Phone);
      if (rest.size() < 5 || rest.size() > 32 || !ascii_letter(rest.front()) ||
          !std::all_of(rest.begin(), rest.end(),
                       [](char c) { return ascii_letter(c) || ascii_digit(c) || c == '_'; })) {
        return std::unexpected(ContactError::Format);
      }
      return "@" + std::string(rest);
    }
    case Method::KakaoTalk:
    case Method::Line:
    case Method::WeChat:
    case Method::Discord:
    case Method::Messenger:
      if (is_number(v)) return std::unexpected(ContactError::Phone);
      return handle_rule(v);
    case Method::Qq:
      if (v.size() < 5 || v.size() > 12 || v.front() == '0' ||
          !std::all_of(v.begin(), v.end(), ascii_digit)) {
        return std::unexpected(ContactError::Format);
      }
      return std::string(v);
    case Method::WhatsApp:
    case Method::Viber:
      return std::unexpected(ContactError::Phone);
    case Method::Signal:
      return signal_rule(v);
    case Method::Threema: {
      std::string up(v);
      for (auto& c : up) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      if (up.size() != 8 || !std::all_of(up.begin(), up.end(), [](char c) {
            return c == '*' || ascii_digit(c) || (c >= 'A' && c <= 'Z');
          })) {
        return std::unexpected(ContactError::Format);
      }
      return up;
    }
    case Method::Matrix:
      return matrix_rule(v);
  }
  return std::unexpected(ContactError::Format);
}

std::expected<Contact, ContactError> normalized(const Contact& c) {
  auto v = normalize(c.method, c.value);
  if (!v) return std::unexpected(v.error());
  return Contact{c.method, std::move(*v)};
}

bool is_number(std::string_view raw) {
  const auto t = text::trim_white_space(raw);
  if (t.empty()) return false;
  const bool plus = t.starts_with('+');
  const auto body = plus ? t.substr(1) : t;
  if (body.empty()) return false;
  std::size_t digits = 0;
  for (const char c : body) {
    if (ascii_digit(c)) {
      ++digits;
    } else if (!phone_separator(c)) {
      return false;
    }
  }
  if (digits < 8 || digits > 15) return false;
  return plus || t.starts_with('0') || digits >= 10;
}

std::string_view base_language(std::string_view locale) {
  const auto p = locale.substr(0, locale.find_first_of("_-"));
  if (p.size() == 2) {
    for (const std::string_view code : {"ko", "ja", "zh", "es", "pt", "fr", "de"}) {
      if (text::ascii_iequal(p, code)) return code;
    }
  }
  return "en";
}

std::vector<Method> recommended(std::string_view locale) {
  using M = Method;
  const auto lang = base_language(locale);
  std::array<Method, 4> four{M::Email, M::Discord, M::Messenger, M::WhatsApp};
  if (lang == "ko") four = {M::KakaoTalk, M::Email, M::Line, M::Discord};
  if (lang == "ja") four = {M::Line, M::Email, M::Discord, M::Messenger};
  if (lang == "zh") four = {M::WeChat, M::Qq, M::Email, M::Line};
  if (lang == "es" || lang == "pt" || lang == "fr") {
    four = {M::WhatsApp, M::Email, M::Messenger, M::Discord};
  }
  if (lang == "de") four = {M::Threema, M::Email, M::WhatsApp, M::Matrix};
  std::vector<Method> out;
  out.reserve(13);
  out.push_back(M::Telegram);
  out.push_back(M::Signal);
  for (const auto m : four) out.push_back(m);
  for (const auto& v : kMethods) {
    if (v.value != M::Viber && std::find(out.begin(), out.end(), v.value) == out.end()) {
      out.push_back(v.value);
    }
  }
  return out;
}

record::Result read_record(const Node& n, Method& out) {
  return record::read_enum(n, out, kMethods, "Method");
}

namespace {

const record::Description<Contact>& contact_record() {
  static const record::Description<Contact> d{
      "Contact", {record::req("method", &Contact::method), record::req("value", &Contact::value)}};
  return d;
}

}  // namespace

record::Result read_record(const Node& n, Contact& out) {
  return contact_record().read(n, out);
}

void to_json(Json& j, const Method& m) {
  j = std::string(method_name(m));
}

void to_json(Json& j, const Contact& c) {
  contact_record().write(j, c);
}

}  // namespace zelto_share::contact
