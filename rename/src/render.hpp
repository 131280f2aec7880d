// The text a rule renders into, with the clean-up around empty optional slots. The same
// renderer builds the patterns of the read-back, where slots become placeholders.
#pragma once

#include <zelto_rename/template.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelto_rename::render {

// A run of text, or the placeholder of slot `placeholder`.
struct Segment {
  std::string text;
  int placeholder = -1;
};

// Whether the part is a slot whose only alternative is "ext".
bool is_ext_slot(const template_::Part* part);

class Renderer {
 public:
  // Literal text of the rule; `next` is the part after it, if any.
  void literal(std::string_view text, const template_::Part* next);
  // The text a slot alternative gave.
  void value(std::string_view text);
  void placeholder(int slot);
  // An "{ext}" slot with no extension: a "." ending the literal text goes.
  void no_extension();
  // An optional slot left empty: an empty bracket pair and the separators before it go.
  void empty_optional(const template_::Part* next);

  const std::vector<Segment>& segments() const { return segments_; }
  // The whole text; placeholders count as nothing.
  std::string text() const;

 private:
  std::string& tail();
  void value_started();

  std::vector<Segment> segments_;
  std::size_t literal_run_ = 0;  // characters of literal text since the last value
  bool after_empty_ = false;
  std::optional<char> expected_close_;
};

// Renders the rule's literal text into `r` and hands each slot to
// `on_slot(index, slot, next part or null)`, which answers false to stop the walk.
// Answers whether the walk reached the end.
template <class OnSlot>
bool walk(const template_::Template& rule, Renderer& r, OnSlot&& on_slot) {
  for (std::size_t i = 0; i < rule.parts.size(); ++i) {
    const template_::Part* next = i + 1 < rule.parts.size() ? &rule.parts[i + 1] : nullptr;
    if (const auto* lit = std::get_if<std::string>(&rule.parts[i])) {
      r.literal(*lit, next);
    } else if (!on_slot(i, std::get<template_::Slot>(rule.parts[i]), next)) {
      return false;
    }
  }
  return true;
}

}  // namespace zelto_rename::render
