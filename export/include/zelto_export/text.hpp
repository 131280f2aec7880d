// The Markdown both senders write: the overview that opens every export, one section per
// inline file, the escaping of names, and the reading of a planned text file.
#pragma once

#include "zelto_export/error.hpp"
#include "zelto_export/plan.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_export::text {

// One inline file ready to be written.
struct Section {
  std::string path;
  std::string text;         // decoded, line ends made "\n"
  std::uint64_t bytes = 0;  // the planned size, not the text's
  bool markdown = false;    // .md or .markdown
};

// At most this much of an inline file is read; a longer file is not taken as text.
inline constexpr std::size_t kSectionReadMax = 1'048'580;

// Reads an inline file beneath the root: a section, none when its content is not text
// (bad encoding, a NUL, or longer than kSectionReadMax), or the error of opening or
// reading it.
std::expected<std::optional<Section>, IoError> read_section(std::string_view root,
                                                            const PlannedFile& file);

// Decodes file bytes: a UTF-8 or UTF-16 byte order mark, else UTF-8; none when the bytes
// are not text.
std::optional<std::string> decode(std::string_view bytes);

std::string overview(const Plan& plan);
std::string render_section(const Section& section);
// Makes a name or a one-line text safe inside Markdown.
std::string escape(std::string_view text);
// "512 B", "1.5 KB", "20 MB".
std::string size_text(std::uint64_t bytes);

// The first `count` characters (Unicode scalar values) of a text.
std::string first_chars(std::string_view text, std::size_t count);
// Appends one character as UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace zelto_export::text
