/*
 * Builds rendered text as a list of segments: literals and values extend the open text segment,
 * and a placeholder closes it. A running count of literal characters since the last value bounds
 * the clean-up, so an empty optional slot takes back brackets and separators of the rule but never
 * characters of a value.
 */
#include "render.hpp"

#include "text.hpp"

#include <variant>

namespace zelto_rename::render {

namespace {

bool is_separator(char c) {
  return c == ' ' || c == ',' || c == '-' || c == '.' || c == '_';
}

}  // namespace

bool is_ext_slot(const template_::Part* part) {
  if (part == nullptr) return false;
  const auto* slot = std::get_if<template_::Slot>(part);
  return slot != nullptr && slot->pieces.size() == 1 && slot->pieces[0].field == "ext";
}

std::string& Renderer::tail() {
  if (segments_.empty() || segments_.back().placeholder >= 0) segments_.emplace_back();
  return segments_.back().text;
}

void Renderer::value_started() {
  literal_run_ = 0;
  after_empty_ = false;
  expected_close_.reset();
}

void Renderer::literal(std::string_view lit, const template_::Part* next) {
  if (expected_close_ && lit.starts_with(*expected_close_)) lit.remove_prefix(1);
  if (after_empty_) {
    // Separators after an empty slot go only where the text has none of its own before
    // them: "2023-05-12" + "_" of "{taken}_{place?}_{seq}" keeps its one underscore.
    const std::string& so_far = tail();
    // With nothing written yet, leading separators go as well: "{place?}_{seq}" starts directly
    // with the number when the place is empty.
    const bool bare = segments_.size() == 1 && so_far.empty();
    if (bare || (!so_far.empty() && is_separator(so_far.back()))) {
      std::size_t drop = 0;
      while (drop < lit.size() && is_separator(lit[drop])) ++drop;
      // In "{place?}.{ext}" the dot is all separator, yet it has to stay in front of the
      // extension.
      if (drop == lit.size() && lit.ends_with('.') && is_ext_slot(next)) --drop;
      lit.remove_prefix(drop);
    }
  }
  tail().append(lit);
  literal_run_ += text::count(lit);
  after_empty_ = false;
  expected_close_.reset();
}

void Renderer::value(std::string_view v) {
  tail().append(v);
  value_started();
}

void Renderer::placeholder(int slot) {
  segments_.push_back({{}, slot});
  value_started();
}

void Renderer::no_extension() {
  if (literal_run_ == 0) return;
  std::string& t = tail();
  if (t.ends_with('.')) {
    t.pop_back();
    --literal_run_;
  }
}

void Renderer::empty_optional(const template_::Part* next) {
  std::string& t = tail();
  // For "{title} ({year?})" without a year, the "(" goes here, the space goes in the loop below,
  // and the ")" is dropped when the next literal arrives.
  if (literal_run_ > 0 && !t.empty() && (t.back() == '(' || t.back() == '[') && next != nullptr) {
    const char close = t.back() == '(' ? ')' : ']';
    const auto* lit = std::get_if<std::string>(next);
    if (lit != nullptr && lit->starts_with(close)) {
      t.pop_back();
      --literal_run_;
      expected_close_ = close;
    }
  }
  while (literal_run_ > 0 && !t.empty() && is_separator(t.back())) {
    t.pop_back();
    --literal_run_;
  }
  after_empty_ = true;
}

std::string Renderer::text() const {
  std::string out;
  for (const auto& s : segments_) out += s.text;
  return out;
}

}  // namespace zelto_rename::render
