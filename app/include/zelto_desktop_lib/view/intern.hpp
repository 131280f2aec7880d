// The small vocabulary that every folder and category of a view repeats, kept once.
#pragma once

#include <zelto_base/record.hpp>

#include <optional>
#include <string_view>

namespace zelto_desktop_lib::view {

// The program's one static copy of `text` when it is one of the known words (category
// ids, relocation hints, classification states); exact and case-sensitive.
std::optional<std::string_view> intern(std::string_view text);

// Reading target for an interned member: a known word, else "unknown value: " and the text.
struct Word {
  std::string_view text;
};
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Word& out);

}  // namespace zelto_desktop_lib::view
