/*
 * Turns planned files into Markdown text for the export. read_section opens a file through the
 * walk helpers, decodes it to UTF-8 and evens out its line ends; render_section then gives it a
 * heading and, unless it is Markdown, a code fence. overview lists the plan itself. Text that
 * cannot be decoded or is too large comes back as an empty optional, while a failed open or read
 * is an error.
 */
#include "zelto_export/text.hpp"

#include "zelto_export/walk.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>

#include <cstdio>

namespace zelto_export::text {

namespace {

// Strict decoding: an odd byte count or an unpaired surrogate rejects the whole text rather than
// putting in a replacement character.
std::optional<std::string> from_utf16(std::string_view b, bool little) {
  if (b.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(b.size());
  auto unit = [&](std::size_t i) -> char32_t {
    const auto lo = static_cast<unsigned char>(b[little ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(b[little ? i + 1 : i]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  for (std::size_t i = 0; i < b.size(); i += 2) {
    char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      // The size is even, so once i + 2 is inside, both bytes of the second unit are too.
      if (i + 2 >= b.size()) return std::nullopt;
      const char32_t v = unit(i + 2);
      if (v < 0xDC00 || v > 0xDFFF) return std::nullopt;
      // Joins a surrogate pair. For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      u = 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
      i += 2;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::nullopt;
    }
    append_utf8(out, u);
  }
  return out;
}

std::string trim_end(std::string_view s) {
  const auto t = zelto_base::text::trim_white_space(s);
  if (t.empty()) return {};
  // Cuts at the end of the trimmed view, which must lie inside s for the pointer difference to
  // hold. Leading white space stays, so an indented first line keeps its meaning in Markdown.
  return std::string(s.substr(0, static_cast<std::size_t>(t.data() + t.size() - s.data())));
}

std::string normalise_line_ends(std::string s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      // Takes CR LF as one line end; a lone CR also becomes one newline.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// A byte order mark picks the encoding and is dropped; without one the bytes must be valid UTF-8.
// A marked text that fails its own decoding is not tried as another encoding.
std::optional<std::string> decode(std::string_view b) {
  std::optional<std::string> text;
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
    b.remove_prefix(3);
    if (zelto_base::path_text::is_utf8(b)) text = std::string(b);
  } else if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") {
    text = from_utf16(b.substr(2), true);
  } else if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF") {
    text = from_utf16(b.substr(2), false);
  } else if (zelto_base::path_text::is_utf8(b)) {
    text = std::string(b);
  }
  // A NUL character marks the content as not being text. It also turns away UTF-32 little endian,
  // whose mark FF FE 00 00 reads as a UTF-16 mark followed by NUL.
  if (!text || text->find('\0') != std::string::npos) return std::nullopt;
  return text;
}

std::expected<std::optional<Section>, IoError> read_section(std::string_view root,
                                                            const PlannedFile& file) {
  auto opened = walk::open_planned(root, file.path);
  if (!opened) return std::unexpected(opened.error());
  // One byte more than the cap tells a file that has grown past it; it is not cut short.
  auto bytes = walk::read_up_to(opened->fd.get(), kSectionReadMax + 1);
  if (!bytes) return std::unexpected(bytes.error());
  if (bytes->size() > kSectionReadMax) return std::optional<Section>{};
  auto decoded = decode(*bytes);
  if (!decoded) return std::optional<Section>{};
  Section s;
  s.path = file.path;
  s.text = normalise_line_ends(std::move(*decoded));
  // This is the size noted in the plan, not the number of bytes just read.
  s.bytes = file.bytes;
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is taken as the
  // name.
  const auto ext = walk::extension_of(file.path.substr(file.path.rfind('/') + 1));
  s.markdown = ext && (*ext == "md" || *ext == "markdown");
  return std::optional<Section>(std::move(s));
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Counts characters rather than bytes, so a multi-byte character is not split. Shorter text is
// returned whole.
std::string first_chars(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) {
    (void)zelto_base::text::next_char(text, at);
  }
  return std::string(text.substr(0, at));
}

// Line breaks become spaces so that a title or path stays on its own line; the listed Markdown
// signs get a backslash, so "a_b" becomes "a\_b".
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\n':
      case '\r':
        out += ' ';
        break;
      case '#':
      case '$':
      case '*':
      case '<':
      case '>':
      case '[':
      case '\\':
      case ']':
      case '_':
      case '`':
      case '|':
      case '~':
        out += '\\';
        out += c;
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string size_text(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  double v = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  while (v >= 1024.0 && unit < 3) {
    v /= 1024.0;
    ++unit;
  }
  char buf[64];
  // One decimal below ten, none from there on: 1536 bytes give "1.5 KB" and 20480 give "20 KB".
  std::snprintf(buf, sizeof buf, v < 10.0 ? "%.1f %s" : "%.0f %s", v, kUnits[unit]);
  return buf;
}

std::string overview(const Plan& plan) {
  std::string out = "# " + escape(plan.title) + "\n\n";
  const auto intro = zelto_base::text::trim_white_space(plan.intro);
  if (!intro.empty()) out += escape(intro) + "\n\n";
  // Long plans are cut at 500 lines and the rest is counted, so 512 files end with "+12".
  const std::size_t listed = std::min<std::size_t>(plan.files.size(), 500);
  for (std::size_t i = 0; i < listed; ++i) {
    const auto& f = plan.files[i];
    out += "- " + escape(f.path) + " \u00B7 " + size_text(f.bytes) + "\n";
  }
  if (plan.files.size() > 500) out += "- \u2026 +" + std::to_string(plan.files.size() - 500) + "\n";
  return out;
}

std::string render_section(const Section& s) {
  std::string body;
  if (s.markdown) {
    body = trim_end(s.text);
  } else {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const char c : s.text) {
      run = c == '`' ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    // The fence must be longer than any run of backticks in the text, or the text could close it
    // early. A longest run of 4 gives a fence of 5.
    const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
    // Trailing newlines go, so the closing fence follows the last line directly.
    std::string_view t = s.text;
    while (!t.empty() && t.back() == '\n') t.remove_suffix(1);
    body = fence + "\n" + std::string(t) + "\n" + fence;
  }
  return "## " + escape(s.path) + "\n\n" + body + "\n";
}

}  // namespace zelto_export::text
