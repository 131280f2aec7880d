// The translator: one locale's messages with English as the fallback, then the id itself.
#pragma once

#include "zelto_i18n/fluent.hpp"
#include "zelto_i18n/locale.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto_i18n {

using fluent::Args;
using fluent::Value;

// The bundle of a locale, parsed from the carried file. The files are part of the program,
// so a file that does not parse stops the program with "<code> FTL 구문 오류: <errors>".
fluent::Bundle bundle(Locale locale);

class I18n {
 public:
  // Parses the locale's file and the English one; bundles are not kept between uses.
  explicit I18n(Locale locale);
  // From bundles already built; the locale is the first bundle's.
  I18n(fluent::Bundle local, fluent::Bundle english);

  Locale locale() const { return locale_; }

  // The text of `id` in this locale, else in English, else `id` itself. Never fails.
  std::string t(std::string_view id) const;
  std::string t_args(std::string_view id, const Args& args) const;

  // Every id of the English file with its text here, formatted without arguments, in the
  // English file's order.
  std::vector<std::pair<std::string, std::string>> all() const;

 private:
  Locale locale_;
  fluent::Bundle local_;
  fluent::Bundle english_;
};

}  // namespace zelto_i18n
