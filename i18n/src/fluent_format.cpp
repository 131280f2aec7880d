/*
 * Turns parsed patterns into text for one locale. Bundle::make indexes the messages by id, find
 * looks one up, and format runs a Writer over a pattern with the caller's arguments. The Writer
 * appends to a single output string and recurses when a select expression leads to another
 * pattern.
 */
#include "zelto_i18n/fluent.hpp"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace zelto_i18n::fluent {
namespace {

// The first argument of that name wins. The result points into args and lives no longer than it.
const Value* find_arg(const Args& args, std::string_view name) {
  for (const auto& [n, v] : args) {
    if (n == name) return &v;
  }
  return nullptr;
}

// Keeps a reference to the arguments, so it must not outlive them; Bundle::format uses it as a
// temporary within one statement.
class Writer {
 public:
  Writer(Locale locale, const Args& args) : locale_(locale), args_(args) {}

  void pattern(const Pattern& p, std::string& out) const {
    for (const auto& el : p.elements) {
      if (el.expr) {
        expression(*el.expr, out);
      } else {
        out += el.text;
      }
    }
  }

 private:
  void expression(const Expression& e, std::string& out) const {
    switch (e.kind) {
      case Expression::Kind::String:
      case Expression::Kind::Number:
        out += e.text;
        return;
      case Expression::Kind::Variable:
        if (const Value* v = find_arg(args_, e.text)) {
          out += std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v)
                                                         : format_number(std::get<double>(*v));
        } else {
          // A missing argument stays visible as its name, for example {$count}, and the rest of
          // the pattern is still written.
          out += "{$" + e.text + "}";
        }
        return;
      case Expression::Kind::Select:
        pattern(choose(e), out);
        return;
    }
  }

  // An empty result, as for a missing argument, makes choose() take the default variant.
  std::optional<Value> selector_value(const Expression& s) const {
    switch (s.kind) {
      case Expression::Kind::String:
        return Value(s.text);
      case Expression::Kind::Number:
        return Value(s.number);
      case Expression::Kind::Variable:
        if (const Value* v = find_arg(args_, s.text)) return *v;
        return std::nullopt;
      case Expression::Kind::Select:
        return std::nullopt;
    }
    return std::nullopt;
  }

  // A number matches a numeric key exactly first, then a key naming its plural category;
  // a text matches a key equal to it; anything else takes the default.
  const Pattern& choose(const Expression& sel) const {
    // Static, because choose() returns a reference that must stay valid after the call.
    static const Pattern kNothing;
    const Pattern* fallback = &kNothing;  // the parser guarantees a default; a built AST may not
    for (const Variant& v : sel.variants) {
      if (v.is_default) fallback = &v.value;
    }
    const auto value = sel.selector ? selector_value(*sel.selector) : std::nullopt;
    if (!value) return *fallback;
    if (const double* n = std::get_if<double>(&*value)) {
      // All numeric keys are tried before any category: in English, 1 takes [1] even when [one] is
      // listed first.
      for (const Variant& v : sel.variants) {
        if (v.number && *v.number == *n) return v.value;
      }
      const std::string category = plural_category(locale_, *n);
      for (const Variant& v : sel.variants) {
        if (!v.number && v.key == category) return v.value;
      }
    } else {
      const auto& text = std::get<std::string>(*value);
      // Numeric keys are passed over, so the text "1" does not match [1].
      for (const Variant& v : sel.variants) {
        if (!v.number && v.key == text) return v.value;
      }
    }
    return *fallback;
  }

  Locale locale_;
  const Args& args_;
};

}  // namespace

std::string format_number(double n) {
  // Whole numbers print without a fraction, so 3.0 gives "3". The finite and size checks come
  // before the cast, which is undefined for values outside the integer's range.
  if (std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 9.0e15) {
    return std::to_string(static_cast<std::int64_t>(n));
  }
  char buf[64];
  // Without a precision, to_chars writes the shortest digits that read back as the same double, so
  // 0.5 gives "0.5".
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  if (ec != std::errc()) return "NaN";
  return std::string(buf, end);
}

std::string plural_category(Locale locale, double n) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale where(std::string(locale.code()).c_str());
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(where, status));
  // Every plural rule set has the category "other", so it serves when ICU has no rules to offer.
  if (U_FAILURE(status) || !rules) return "other";
  std::string out;
  rules->select(n).toUTF8String(out);
  return out.empty() ? "other" : out;
}

std::expected<Bundle, std::string> Bundle::make(Locale locale, Resource resource) {
  Bundle b(locale, std::move(resource));
  for (std::size_t i = 0; i < b.resource_.messages.size(); ++i) {
    // emplace leaves an existing entry alone and reports false, so a second message with the same
    // id fails the whole bundle.
    if (!b.index_.emplace(b.resource_.messages[i].id, i).second)
      return std::unexpected(std::string("메시지 ID 중복 없음"));
  }
  return b;
}

const Message* Bundle::find(std::string_view id) const {
  const auto it = index_.find(id);
  if (it == index_.end()) return nullptr;
  const Message& m = resource_.messages[it->second];
  // A message that has attributes only counts as not found, so callers may dereference value
  // without a check.
  return m.value ? &m : nullptr;
}

std::string Bundle::format(const Pattern& pattern, const Args& args) const {
  std::string out;
  Writer(locale_, args).pattern(pattern, out);
  return out;
}

}  // namespace zelto_i18n::fluent
