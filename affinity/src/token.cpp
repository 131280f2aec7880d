#include "zelto_affinity/token.hpp"

#include "zelto_affinity/text.hpp"

#include <cstdint>
#include <optional>

namespace zelto_affinity::token {

namespace {

// Hangul jamo, kana, Hangul compatibility jamo, CJK ideographs, Hangul syllables.
bool is_cjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3040 && c <= 0x30FF) ||
         (c >= 0x3130 && c <= 0x318F) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7A3);
}

}  // namespace

bool glob_match_chars(std::u32string_view p, std::u32string_view n) {
  std::size_t i = 0;
  std::size_t j = 0;
  std::optional<std::size_t> star;  // pattern position of the remembered star
  std::size_t star_name = 0;        // name position where that star began
  while (j < n.size()) {
    if (i < p.size() && (p[i] == U'?' || p[i] == n[j])) {
      ++i;
      ++j;
    } else if (i < p.size() && p[i] == U'*') {
      star = i;
      star_name = j;
      ++i;
    } else if (star) {
      ++star_name;
      j = star_name;
      i = *star + 1;
    } else {
      return false;
    }
  }
  while (i < p.size() && p[i] == U'*') ++i;
  return i == p.size();
}

Glob::Glob(std::string_view pattern) : chars_(text::chars(text::lower(pattern))) {
  auto first = chars_.find(U'*');
  has_star_ = first != std::u32string::npos;
  head_ = has_star_ ? first : chars_.size();
  tail_ = has_star_ ? chars_.size() - chars_.rfind(U'*') - 1 : 0;
  std::size_t run_start = 0;
  for (std::size_t k = 0; k <= chars_.size(); ++k) {
    bool wild = k == chars_.size() || chars_[k] == U'*' || chars_[k] == U'?';
    if (k < chars_.size() && chars_[k] != U'*') ++min_len_;
    if (!wild) continue;
    if (k - run_start > longest_.size()) longest_ = chars_.substr(run_start, k - run_start);
    run_start = k + 1;
  }
}

bool Glob::matches(std::u32string_view name) const {
  if (name.size() < min_len_ || (!has_star_ && name.size() != min_len_)) return false;
  for (std::size_t k = 0; k < head_; ++k) {
    if (chars_[k] != U'?' && chars_[k] != name[k]) return false;
  }
  for (std::size_t k = 1; k <= tail_; ++k) {
    char32_t p = chars_[chars_.size() - k];
    if (p != U'?' && p != name[name.size() - k]) return false;
  }
  if (has_star_ && longest_.size() > head_ && name.find(longest_) == std::u32string_view::npos) {
    return false;
  }
  return glob_match_chars(chars_, name);
}

bool glob_match(std::string_view pattern, std::string_view name) {
  return glob_match_chars(text::chars(text::lower(pattern)), text::chars(text::lower(name)));
}

Token::Token(std::string_view token) : text_(text::lower(text::trim(token))) {
  if (text_.empty()) return;
  bool all_alnum = true;
  std::size_t i = 0;
  while (i < text_.size()) {
    char32_t c = text::next_char(text_, i);
    if (is_cjk(c)) {
      test_ = Test::substring;
      return;
    }
    if (!text::is_alphanumeric(c)) all_alnum = false;
  }
  test_ = all_alnum ? Test::word : Test::substring;
}

bool Token::in_lower(std::string_view name) const {
  switch (test_) {
    case Test::never:
      return false;
    case Test::substring:
      return name.find(text_) != std::string_view::npos;
    case Test::word:
      break;
  }
  // Words are the runs of alphanumeric characters; one must equal the token.
  std::size_t i = 0;
  std::size_t word_start = 0;
  while (i < name.size()) {
    std::size_t at = i;
    char32_t c = text::next_char(name, i);
    if (!text::is_alphanumeric(c)) {
      if (name.substr(word_start, at - word_start) == text_) return true;
      word_start = i;
    }
  }
  return name.substr(word_start) == text_;
}

Name::Name(std::string_view name) : lower(text::lower(name)) {
  std::string_view l = lower;
  std::size_t i = 0;
  std::size_t word_start = 0;
  while (i < l.size()) {
    std::size_t at = i;
    char32_t c = text::next_char(l, i);
    if (!text::is_alphanumeric(c)) {
      if (at > word_start) {
        words.emplace_back(static_cast<std::uint32_t>(word_start),
                           static_cast<std::uint32_t>(at - word_start));
      }
      word_start = i;
    }
  }
  if (l.size() > word_start) {
    words.emplace_back(static_cast<std::uint32_t>(word_start),
                       static_cast<std::uint32_t>(l.size() - word_start));
  }
}

bool Token::in(const Name& name) const {
  switch (test_) {
    case Test::never:
      return false;
    case Test::substring:
      return std::string_view(name.lower).find(text_) != std::string_view::npos;
    case Test::word:
      break;
  }
  std::string_view l = name.lower;
  for (auto [at, len] : name.words) {
    if (l.substr(at, len) == text_) return true;
  }
  return false;
}

bool name_has(std::string_view name, std::string_view token) {
  Token t(token);
  return t.in_lower(text::lower(name));
}

}  // namespace zelto_affinity::token
