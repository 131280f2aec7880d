#include "zelto_desktop_lib/browse/text.hpp"

#include "zelto_desktop_lib/browse/encoding.hpp"
#include "zelto_desktop_lib/browse/regular_file.hpp"

#include <fcntl.h>

#include <utility>

namespace zelto_desktop_lib::browse {

namespace {

// Below this many bytes above 0x7F a guess of the encoding is no better than chance.
constexpr std::size_t kGuessMinHighBytes = 16;

std::size_t high_bytes(std::string_view bytes) {
  std::size_t n = 0;
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) ++n;
  }
  return n;
}

// Whether every double-byte character of clean EUC-KR `bytes` is a Hangul syllable of
// KS X 1001 (rows B0-C8) or its punctuation and full-width forms (rows A1-A3). Short
// Korean reads to uchardet like common Chinese, whose GB2312 rows sit at the same bytes;
// Chinese text without a character of rows C9-F7 (such as 是, 我, 在 or 这) is rare, and
// Japanese kana and Shift_JIS fall outside these rows.
bool plain_hangul(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) continue;
    if (i + 1 >= bytes.size()) return false;
    const auto trail = static_cast<unsigned char>(bytes[++i]);
    const bool row = (lead >= 0xB0 && lead <= 0xC8) || (lead >= 0xA1 && lead <= 0xA3);
    if (!row || trail < 0xA1 || trail > 0xFE) return false;
  }
  return true;
}

}  // namespace

Decoded decode_text(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return {encoding::utf8(bytes.substr(3)), "UTF-8"};
  if (bytes.starts_with("\xFF\xFE")) return {encoding::utf16(bytes.substr(2), false), "UTF-16LE"};
  if (bytes.starts_with("\xFE\xFF")) return {encoding::utf16(bytes.substr(2), true), "UTF-16BE"};
  std::size_t valid = 0;
  if (encoding::utf8_up_to_tail(bytes, valid))
    return {std::string(bytes.substr(0, valid)), "UTF-8"};
  auto korean = encoding::euc_kr(bytes);
  // Even a clean EUC-KR decode is only a guess: most GBK, EUC-JP and Shift_JIS text pairs
  // its bytes in the same ranges. uchardet names no encoding for Korean that detect
  // accepts, and text of plain Hangul is never put to it.
  const bool korean_only = korean.clean && plain_hangul(bytes);
  if (!korean_only && high_bytes(bytes) >= kGuessMinHighBytes) {
    if (auto guess = encoding::detect(bytes)) {
      return {std::move(guess->text), std::move(guess->encoding)};
    }
  }
  return {std::move(korean.text), "EUC-KR"};
}

void to_json(zelto_base::record::Json& j, const TextFile& t) {
  j = zelto_base::record::Json::object();
  j["text"] = t.text;
  j["truncated"] = t.truncated;
  j["encoding"] = t.encoding;
}

std::expected<TextFile, std::error_code> read_text(std::string_view path) {
  const std::string name(path);
  auto file = read_prefix(AT_FDCWD, name.c_str(), kTextLimit);
  if (!file) return std::unexpected(file.error());
  auto decoded = decode_text(file->bytes);
  return TextFile{std::move(decoded.text), file->size > kTextLimit, std::move(decoded.encoding)};
}

}  // namespace zelto_desktop_lib::browse
