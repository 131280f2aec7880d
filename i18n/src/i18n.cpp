/*
 * Looks up a text in the chosen locale's bundle, then in the English one, and returns the id
 * itself when neither has it. Bundles are parsed from the embedded catalogue, and a syntax fault
 * or duplicate id there aborts the process.
 */
#include "zelto_i18n/i18n.hpp"

#include "zelto_i18n/catalogue.hpp"

#include <cstdio>
#include <cstdlib>

namespace zelto_i18n {
namespace {

[[noreturn]] void stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
}

}  // namespace

fluent::Bundle bundle(Locale locale) {
  auto resource = fluent::parse(catalogue_file(locale));
  if (!resource) {
    std::string message = std::string(locale.code()) + " FTL 구문 오류: ";
    for (std::size_t i = 0; i < resource.error().size(); ++i) {
      if (i) message += "; ";
      message += resource.error()[i];
    }
    stop(message);
  }
  auto b = fluent::Bundle::make(locale, std::move(*resource));
  if (!b) stop(b.error());
  return std::move(*b);
}

// English copies its first bundle instead of parsing it twice, so local_ must be declared, and
// thus initialised, before english_.
I18n::I18n(Locale locale)
    : locale_(locale),
      local_(bundle(locale)),
      english_(locale == Locale::English ? local_ : bundle(Locale::English)) {}

I18n::I18n(fluent::Bundle local, fluent::Bundle english)
    : locale_(local.locale()), local_(std::move(local)), english_(std::move(english)) {}

std::string I18n::t(std::string_view id) const {
  return t_args(id, {});
}

std::string I18n::t_args(std::string_view id, const Args& args) const {
  for (const fluent::Bundle* b : {&local_, &english_}) {
    if (const fluent::Message* m = b->find(id)) return b->format(*m->value, args);
  }
  return std::string(id);
}

std::vector<std::pair<std::string, std::string>> I18n::all() const {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(english_.resource().messages.size());
  // English sets the ids and their order: an untranslated id gets its English text, and an id
  // known only to the other language is left out.
  for (const fluent::Message& m : english_.resource().messages) {
    if (m.value) out.emplace_back(m.id, t(m.id));
  }
  return out;
}

}  // namespace zelto_i18n
