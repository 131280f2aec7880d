/*
 * Maps the fixed words used in views to views of static text, which stay valid after the input is
 * gone.
 */
#include "zelto_desktop_lib/view/intern.hpp"

#include <array>

namespace zelto_desktop_lib::view {

namespace {

// The size must match the list: unfilled places would be empty views, and an empty text would then
// be accepted. Built-in category ids and hints belong here, since the view builder relies on
// finding them.
constexpr std::array<std::string_view, 30> kWords{
    "u1",        "u2",        "u3",        "u4",          "u5",           "u6",
    "u7",        "u8",        "u9",        "u10",         "u11",          "u12",
    "dev",       "cad",       "work",      "game",        "move",         "music",
    "movie",     "video",     "photo",     "mixed",       "system",       "utility",
    "confirmed", "candidate", "link_only", "copy_verify", "unclassified", "move_and_link",
};

}  // namespace

std::optional<std::string_view> intern(std::string_view text) {
  // Words of another length are never compared byte by byte.
  for (std::string_view w : kWords) {
    if (w.size() == text.size() && w == text) return w;
  }
  return std::nullopt;
}

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Word& out) {
  if (n.kind != zelto_base::json::Kind::string) {
    return std::unexpected(zelto_base::record::invalid_type(n, "a string"));
  }
  // An unknown word is an error rather than a default, and `out` keeps its value.
  auto word = intern(n.text);
  if (!word)
    return std::unexpected(zelto_base::record::ReadError{"unknown value: " + n.text, n.end});
  out.text = *word;
  return {};
}

}  // namespace zelto_desktop_lib::view
