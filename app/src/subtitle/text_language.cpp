/*
 * Guesses a language from the writing system of a text, without a dictionary. text_language reads
 * at most kGuessBytes of a file and decodes them, then language_of_text counts code points per
 * script and picks the largest count. Text in scripts outside the table, such as Latin, gives no
 * answer.
 */
#include "zelto_desktop_lib/subtitle/text_language.hpp"

#include "zelto_desktop_lib/browse/regular_file.hpp"
#include "zelto_desktop_lib/browse/text.hpp"

#include <fcntl.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>

namespace zelto_desktop_lib::subtitle {

namespace {

// A script needs this many characters before it counts, so a few foreign words decide nothing.
constexpr std::size_t kMinCount = 20;

struct Script {
  std::string_view code;
  char32_t first;
  char32_t last;
};

// Considered in this order; a later one wins a tie.
constexpr std::array<Script, 6> kScripts = {{
    {"ko", 0xAC00, 0xD7A3},
    {"zh", 0x4E00, 0x9FFF},
    {"th", 0x0E00, 0x0E7F},
    {"ar", 0x0600, 0x06FF},
    {"he", 0x0590, 0x05FF},
    {"el", 0x0370, 0x03FF},
}};

// Must follow "zh" if kScripts is reordered, since the Japanese test reads the count through it.
constexpr std::size_t kIdeographs = 1;  // position of "zh" in kScripts

}  // namespace

std::optional<std::string> language_of_text(std::string_view text) {
  std::array<std::size_t, kScripts.size()> counts{};
  std::size_t kana = 0;
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 cp = 0;
    U8_NEXT(s, i, length, cp);
    // U8_NEXT has already moved i past an ill-formed sequence, so skipping it cannot stall the
    // loop.
    if (cp < 0) continue;
    if (cp >= 0x3040 && cp <= 0x30FF) {
      ++kana;
      continue;
    }
    for (std::size_t k = 0; k < kScripts.size(); ++k) {
      if (static_cast<char32_t>(cp) >= kScripts[k].first &&
          static_cast<char32_t>(cp) <= kScripts[k].last) {
        ++counts[k];
        break;
      }
    }
  }
  // Japanese mixes kana with ideographs, so it is tested before "zh" can win: 20 kana with 80
  // ideographs give "ja", with 81 they give "zh".
  if (kana >= kMinCount && 4 * kana >= counts[kIdeographs]) return std::string("ja");
  std::optional<std::size_t> best;
  for (std::size_t k = 0; k < kScripts.size(); ++k) {
    if (counts[k] >= kMinCount && (!best || counts[k] >= counts[*best])) best = k;
  }
  if (!best) return std::nullopt;
  return std::string(kScripts[*best].code);
}

std::optional<std::string> text_language(std::string_view path) {
  const std::string name(path);
  auto file = browse::read_prefix(AT_FDCWD, name.c_str(), kGuessBytes);
  if (!file) return std::nullopt;
  return language_of_text(browse::decode_text(file->bytes).text);
}

}  // namespace zelto_desktop_lib::subtitle
