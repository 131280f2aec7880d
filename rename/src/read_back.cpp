// Reading a rule's work fields back out of a file's current name, so that a name that
// already follows the rule renders to itself.
#include "render.hpp"
#include "text.hpp"
#include "zelto_rename/format.hpp"
#include "zelto_rename/propose.hpp"
#include "zelto_rename/sanitize.hpp"
#include "zelto_rename/work.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace zelto_rename::propose {

namespace {

using template_::Part;
using template_::ReadBackSlot;
using template_::Slot;
using template_::Template;
using template_::Width;

constexpr std::size_t kMostOptional = 8;
// Texts tested against placeholders for one file, over all its candidate names and
// choices of optional slots: 2^8 choices with a budget each let one name cost millions.
constexpr std::size_t kMostAttempts = 50000;

// What one slot of the rule becomes in the pattern.
struct SlotRole {
  enum class Kind : std::uint8_t { placeholder, fixed, ext } kind = Kind::fixed;
  ReadBackSlot slot;                // placeholder
  bool optional = false;            // placeholder
  std::optional<std::string> text;  // fixed: the first alternative that formats to a text
};

SlotRole role_of(const Slot& slot, const Fields& fields) {
  SlotRole role;
  const Part as_part{slot};
  if (render::is_ext_slot(&as_part)) {
    role.kind = SlotRole::Kind::ext;
    return role;
  }
  for (const auto& piece : slot.pieces) {
    if (piece.field != "seq") continue;
    role.kind = SlotRole::Kind::placeholder;
    role.slot.kind = ReadBackSlot::Kind::number;
    if (const auto* w = std::get_if<Width>(&piece.format)) role.slot.width = w->digits;
    return role;
  }
  for (const auto& piece : slot.pieces) {
    if (!work::is_work_field(piece.field)) continue;
    role.kind = SlotRole::Kind::placeholder;
    role.slot = ReadBackSlot{ReadBackSlot::Kind::field, 1, piece.field, piece.format};
    role.optional = slot.optional;
    return role;
  }
  for (const auto& piece : slot.pieces) {
    const auto* raw = fields.get(piece.field);
    if (raw == nullptr) continue;
    auto formatted = format_value(piece, *raw);
    if (formatted && *formatted) {
      role.text = std::move(**formatted);
      break;
    }
  }
  role.optional = slot.optional;
  return role;
}

struct Pattern {
  std::vector<render::Segment> segments;
};

// The rule with the slots of `present` as placeholders; none when a required slot has
// no text.
std::optional<Pattern> pattern_of(const Template& rule, const std::vector<SlotRole>& roles,
                                  const std::vector<bool>& present) {
  render::Renderer r;
  const bool whole = render::walk(rule, r, [&](std::size_t i, const Slot&, const Part* next) {
    const auto& role = roles[i];
    switch (role.kind) {
      case SlotRole::Kind::ext:
        // The name is matched without its extension: the slot and its "." go.
        r.no_extension();
        break;
      case SlotRole::Kind::placeholder:
        if (present[i]) {
          r.placeholder(static_cast<int>(i));
        } else {
          r.empty_optional(next);
        }
        break;
      case SlotRole::Kind::fixed:
        if (role.text) {
          r.value(*role.text);
        } else if (role.optional) {
          r.empty_optional(next);
        } else {
          return false;
        }
        break;
    }
    return true;
  });
  if (!whole) return std::nullopt;
  return Pattern{r.segments()};
}

struct Matcher {
  const std::vector<render::Segment>& segs;
  const std::vector<std::u32string>& texts;  // segment texts as characters
  const std::vector<SlotRole>& roles;
  const std::u32string& name;
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // per part: begin, end
  std::size_t& attempts;
  // Verdicts by (part, begin, end): the choices of optional slots test the same texts.
  std::unordered_map<std::uint64_t, bool>& verdicts;

  bool accepts(std::size_t part, std::size_t begin, std::size_t end) {
    const std::uint64_t key = (std::uint64_t{part} << 48) | (std::uint64_t{begin} << 24) | end;
    auto [it, fresh] = verdicts.try_emplace(key, false);
    if (fresh) {
      it->second = template_::read_back_accepts(
          roles[part].slot, text::utf8(std::u32string_view(name).substr(begin, end - begin)));
    }
    return it->second;
  }

  bool at(std::size_t seg, std::size_t pos) {
    if (seg == segs.size()) return pos == name.size();
    if (segs[seg].placeholder < 0) {
      const auto& t = texts[seg];
      if (name.compare(pos, t.size(), t) != 0) return false;
      return at(seg + 1, pos + t.size());
    }
    const auto part = static_cast<std::size_t>(segs[seg].placeholder);
    const bool last = seg + 1 == segs.size();
    const std::u32string* follow =
        !last && segs[seg + 1].placeholder < 0 ? &texts[seg + 1] : nullptr;
    for (std::size_t end = last ? name.size() : pos; end <= name.size(); ++end) {
      // Only ends where the next text can follow are worth testing.
      if (follow != nullptr && name.compare(end, follow->size(), *follow) != 0) continue;
      if (++attempts > kMostAttempts) return false;
      if (!accepts(part, pos, end)) continue;
      spans[part] = {pos, end};
      if (at(seg + 1, end)) return true;
      if (attempts > kMostAttempts) return false;
    }
    return false;
  }
};

// The stems tried: the name without its extension, then without a "_N" numbering suffix.
std::vector<std::string> stems_of(std::string_view file_name, const Fields& fields) {
  std::string stem(file_name);
  if (const auto* ext = fields.get("ext")) {
    const auto cleaned = sanitize::clean_value(*ext);
    const auto dotted = "." + cleaned;
    if (!cleaned.empty() && stem.size() > dotted.size() && text::ascii_iends_with(stem, dotted)) {
      stem.resize(stem.size() - dotted.size());
    }
  }
  std::vector<std::string> out{stem};
  std::size_t digits = 0;
  while (digits < stem.size() &&
         text::is_ascii_digit(static_cast<unsigned char>(stem[stem.size() - 1 - digits]))) {
    ++digits;
  }
  const std::size_t underscore = stem.size() - digits - 1;
  if (digits >= 1 && digits <= 4 && digits < stem.size() && underscore > 0 &&
      stem[underscore] == '_') {
    out.push_back(stem.substr(0, underscore));
  }
  return out;
}

}  // namespace

bool read_back(const Template& rule, Fields& fields, std::string_view file_name) {
  std::vector<SlotRole> roles(rule.parts.size());
  std::vector<std::size_t> optional_slots;
  for (std::size_t i = 0; i < rule.parts.size(); ++i) {
    const auto* slot = std::get_if<Slot>(&rule.parts[i]);
    if (slot == nullptr) continue;
    roles[i] = role_of(*slot, fields);
    if (roles[i].kind == SlotRole::Kind::placeholder && roles[i].optional) {
      optional_slots.push_back(i);
    }
  }
  if (optional_slots.size() > kMostOptional) return false;

  // Most slots present first; among equals, the choices in ascending bit order.
  std::vector<std::uint32_t> choices(std::size_t{1} << optional_slots.size());
  std::iota(choices.begin(), choices.end(), 0u);
  std::stable_sort(choices.begin(), choices.end(), [](std::uint32_t a, std::uint32_t b) {
    return std::popcount(a) > std::popcount(b);
  });

  std::size_t attempts = 0;
  for (const auto& stem : stems_of(file_name, fields)) {
    const auto name = text::chars(stem);
    std::unordered_map<std::uint64_t, bool> verdicts;
    for (const auto choice : choices) {
      std::vector<bool> present(rule.parts.size(), true);
      for (std::size_t bit = 0; bit < optional_slots.size(); ++bit) {
        present[optional_slots[bit]] = (choice >> bit) & 1u;
      }
      auto pattern = pattern_of(rule, roles, present);
      if (!pattern) return false;
      std::vector<std::u32string> texts;
      texts.reserve(pattern->segments.size());
      for (const auto& s : pattern->segments) texts.push_back(text::chars(s.text));
      Matcher m{pattern->segments,
                texts,
                roles,
                name,
                std::vector<std::pair<std::size_t, std::size_t>>(rule.parts.size()),
                attempts,
                verdicts};
      if (!m.at(0, 0)) {
        if (attempts > kMostAttempts) return false;
        continue;
      }
      for (std::size_t i = 0; i < rule.parts.size(); ++i) {
        const auto& role = roles[i];
        if (role.kind != SlotRole::Kind::placeholder ||
            role.slot.kind != ReadBackSlot::Kind::field) {
          continue;
        }
        if (!present[i]) {
          fields.remove(role.slot.field);
          continue;
        }
        const auto [begin, end] = m.spans[i];
        fields.set(role.slot.field,
                   text::utf8(std::u32string_view(name).substr(begin, end - begin)));
      }
      return true;
    }
  }
  return false;
}

}  // namespace zelto_rename::propose
