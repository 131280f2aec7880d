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

}  // namespace

Decoded decode_text(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return {encoding::utf8(bytes.substr(3)), "UTF-8"};
  if (bytes.starts_with("\xFF\xFE")) return {encoding::utf16(bytes.substr(2), false), "UTF-16LE"};
  if (bytes.starts_with("\xFE\xFF")) return {encoding::utf16(bytes.substr(2), true), "UTF-16BE"};
  std::size_t valid = 0;
  if (encoding::utf8_up_to_tail(bytes, valid))
    return {std::string(bytes.substr(0, valid)), "UTF-8"};
  auto korean = encoding::euc_kr(bytes);
  // Even a clean EUC-KR decode is only a guess: most GBK and EUC-JP text pairs its bytes
  // in the same ranges. uchardet names no encoding for Korean that detect accepts, so a
  // Korean text stays EUC-KR.
  if (high_bytes(bytes) >= kGuessMinHighBytes) {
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
