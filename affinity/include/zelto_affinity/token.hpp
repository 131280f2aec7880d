// The two name tests of classification: a glob test of one name and a token test of one
// name. Both fold case with the full Unicode lower-case mapping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto_affinity::token {

// Glob test: "?" is one character, "*" any run; both texts are lower-cased first.
// A literal match is tried before a star, so "*" in the pattern may match a "*" in the name.
bool glob_match(std::string_view pattern, std::string_view name);

// The same test on texts already lower-cased and split into characters.
bool glob_match_chars(std::u32string_view pattern, std::u32string_view name);

// A glob prepared once (lower-cased, split into characters) for many names. Its literal
// head, tail and longest literal run are checked first: every match must show them, so
// this only saves time.
class Glob {
 public:
  explicit Glob(std::string_view pattern);

  // The glob test against a name already lower-cased and split into characters.
  bool matches(std::u32string_view lower_name) const;

 private:
  std::u32string chars_;
  std::size_t head_ = 0;     // characters before the first "*"
  std::size_t tail_ = 0;     // characters after the last "*" (0 without a star)
  std::size_t min_len_ = 0;  // characters other than "*"
  std::u32string longest_;   // the longest run without "*" or "?"
  bool has_star_ = false;
};

// Token test: whole-word match for alphanumeric tokens, substring match for tokens with
// Hangul, kana or CJK characters or with any other character; an empty token is false.
bool name_has(std::string_view name, std::string_view token);

// A name lower-cased and cut into its alphanumeric words once, for many tokens.
struct Name {
  explicit Name(std::string_view name);
  std::string lower;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> words;  // (offset, length) in `lower`
};

// A token prepared once (trimmed, lower-cased, its test chosen) for many names.
class Token {
 public:
  explicit Token(std::string_view token);

  // The test against a name that is already lower-cased.
  bool in_lower(std::string_view lower_name) const;
  // The same test against a prepared name.
  bool in(const Name& name) const;

  const std::string& text() const { return text_; }

 private:
  enum class Test : std::uint8_t { never, substring, word };
  std::string text_;
  Test test_ = Test::never;
};

}  // namespace zelto_affinity::token
