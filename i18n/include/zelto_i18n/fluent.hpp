// A small Fluent (FTL) parser and formatter for what our catalogue uses: messages with
// attributes, text, string and number literals, variable references, and select
// expressions with number keys or CLDR plural categories. Terms, message references and
// functions are refused at parse time, so a catalogue that parses formats completely.
#pragma once

#include "zelto_i18n/locale.hpp"

#include <cstddef>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zelto_i18n::fluent {

struct Variant;
struct Expression;

struct Pattern {
  struct Element {
    std::string text;                        // used when `expr` is null
    std::shared_ptr<const Expression> expr;  // a placeable
  };
  std::vector<Element> elements;
};

struct Expression {
  enum class Kind { String, Number, Variable, Select };
  Kind kind = Kind::String;
  std::string text;   // the string's value, the number as written, or the variable's name
  double number = 0;  // for Number
  std::shared_ptr<const Expression> selector;  // for Select
  std::vector<Variant> variants;               // for Select; exactly one is the default
};

struct Variant {
  std::string key;               // identifier or number as written
  std::optional<double> number;  // set when the key is a number
  bool is_default = false;
  Pattern value;
};

struct Message {
  std::string id;
  std::optional<Pattern> value;
  std::vector<std::pair<std::string, Pattern>> attributes;
  int line = 0;  // 1-based line of the id
};

struct Resource {
  std::vector<Message> messages;  // in file order
};

// Parses a whole file. The error list names each fault with its line and column.
std::expected<Resource, std::vector<std::string>> parse(std::string_view text);

// Every variable named anywhere in a pattern (selectors and variants included), sorted, once.
std::vector<std::string> variables(const Pattern& pattern);

// A value of a named argument: a text or a number.
using Value = std::variant<std::string, double>;
using Args = std::vector<std::pair<std::string, Value>>;

// One locale's parsed file.
class Bundle {
 public:
  // Fails with "메시지 ID 중복 없음" when an id is defined twice.
  static std::expected<Bundle, std::string> make(Locale locale, Resource resource);

  Locale locale() const { return locale_; }
  const Resource& resource() const { return resource_; }

  // The message of `id` when it exists and has a value.
  const Message* find(std::string_view id) const;

  // Formats a pattern; never fails. A missing argument is written as "{$name}" and a
  // selector on a missing argument takes the default variant. Arguments are inserted as
  // they are, without Unicode isolation marks.
  std::string format(const Pattern& pattern, const Args& args) const;

 private:
  Bundle(Locale locale, Resource resource) : locale_(locale), resource_(std::move(resource)) {}
  Locale locale_;
  Resource resource_;
  std::map<std::string, std::size_t, std::less<>> index_;  // id -> position in resource_
};

// Numbers as plain decimal digits: 3 -> "3", 2.5 -> "2.5".
std::string format_number(double n);

// The CLDR plural category ("zero", "one", "two", "few", "many", "other") of a number in a
// locale, from ICU; "other" when ICU cannot say.
std::string plural_category(Locale locale, double n);

}  // namespace zelto_i18n::fluent
